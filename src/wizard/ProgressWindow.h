#pragma once
// The modal window the wizard shows while it builds the site: what is being done to
// which video (by its title), a bar over the whole run, the videos done of all and the
// time left, and a Cancel button once the build runs off the user-interface thread.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "convert/TimeLeft.h"

#include "site/SiteReporter.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestrune {

class ProgressWindow final : public QDialog
{
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent);
    // titles: the titles of the videos the step names (empty: the step's file names).
    void SetStep(const CopyProgress& step, const QStringList& titles = {});
    QString FileText() const;
    QString CountText() const;
    QString TimeLeftText() const;
    int Permille() const;
    // Shows the Cancel button (hidden while the build cannot be interrupted).
    void SetCancellable(bool cancellable);
    QPushButton* CancelButton() const { return m_cancel; }

    // "About 2 minutes left" for the seconds still to go; empty below one second.
    static QString TimeLeft(double seconds);

signals:
    // Cancel was pressed (or Esc): the build is to stop at once.
    void cancelRequested();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // F1 opens the help, owned by this window so that it can be used meanwhile.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnCancel();

    QLabel* m_file = nullptr;
    QLabel* m_bytes = nullptr;
    QLabel* m_timeLeft = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    TimeLeftEstimate m_estimate;
};

} // namespace kestrune
