#pragma once
// The modal window the wizard shows while the site's files are copied.

#include <QDialog>
#include <QString>

#include <cstdint>

#include "site/SiteReporter.h"

class QLabel;
class QProgressBar;

namespace kestrune {

// File being copied and bytes done of the total; no cancel: the copy runs on the one
// user-interface thread and the window only keeps it from looking frozen.
class ProgressWindow final : public QDialog
{
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent);
    void SetStep(const CopyProgress& step);
    QString FileText() const;
    int Permille() const;

public slots:
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_file = nullptr;
    QLabel* m_bytes = nullptr;
    QProgressBar* m_bar = nullptr;
};

// "1.5 GB"-style size for the progress window.
QString FormatBytes(std::uint64_t bytes);

} // namespace kestrune
