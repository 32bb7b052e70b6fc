/*
 * Shows the progress of a site build: each SetStep call updates the texts, the bar and the
 * estimate of the time left. Cancel does not stop the work or close the window; it emits
 * cancelRequested and leaves both to the owner. A Cancel button that is visible but disabled is
 * the shared sign, set by OnCancel and read by SetStep, that stopping has been asked for.
 */
#include "wizard/ProgressWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

#include "res/StringTable.h"
#include "ui/HelpViewer.h"
#include "ui/Prompter.h"
#include "ui/Resources.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {

// Units are steps of 1024: 1023 gives "1023 bytes" and 1536 gives "1.5 KB". The unit is chosen
// before rounding, so 1048575 gives "1024.0 KB".
QString FormatBytes(std::uint64_t bytes)
{
    const double b = static_cast<double>(bytes);
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1024ull * 1024)
        return QStringLiteral("%1 KB").arg(b / 1024.0, 0, 'f', 1);
    if (bytes < 1024ull * 1024 * 1024)
        return QStringLiteral("%1 MB").arg(b / (1024.0 * 1024.0), 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(b / (1024.0 * 1024.0 * 1024.0), 0, 'f', 2);
}

namespace {

} // namespace

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadResString(res::IDS_CAPTION));
    setWindowModality(Qt::ApplicationModal);
    // No close box: Cancel is the one way to stop, and only while it is offered.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    auto* layout = new QVBoxLayout(this);
    m_file = new QLabel(this);
    m_file->setMinimumWidth(360);
    m_bytes = new QLabel(this);
    m_timeLeft = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(LoadResString(res::IDS_PROGRESS_CANCEL), this);
    // Stays hidden until SetCancellable(true).
    m_cancel->setVisible(false);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressWindow::OnCancel);
    auto* row = new QHBoxLayout;
    row->addWidget(m_timeLeft, 1);
    row->addWidget(m_cancel);
    layout->addWidget(m_file);
    layout->addWidget(m_bar);
    layout->addWidget(m_bytes);
    layout->addLayout(row);
}

void ProgressWindow::SetStep(const CopyProgress& step)
{
    const QString file = ToQ(step.file);
    const bool stopping = m_cancel->isVisible() && !m_cancel->isEnabled();
    // While stopping, each step is treated as a copy, whose branch then leaves the label alone;
    // otherwise a late step would overwrite the stopping message.
    switch (stopping ? BuildStep::Copy : step.step) {
    case BuildStep::Copy:
        if (!stopping)
            m_file->setText(FormatResString(res::IDS_COPYING_FILE, {file}));
        break;
    case BuildStep::Convert:
        m_file->setText(FormatResString(res::IDS_CONVERTING_FILE, {file}));
        break;
    case BuildStep::Poster:
        m_file->setText(FormatResString(res::IDS_TAKING_POSTER, {file}));
        break;
    }
    m_bytes->setText(FormatResString(res::IDS_BYTES_OF, {FormatBytes(step.bytesDone), FormatBytes(step.bytesTotal)}));
    // The bar covers the whole run, conversions included, when the engine measures it.
    const std::uint64_t total = step.workTotal ? step.workTotal : step.bytesTotal ? step.bytesTotal : 1;
    // Capped at total so the bar cannot pass 1000. 300 of 1200 gives 250; with both totals 0,
    // total is 1 and there is no division by zero.
    const std::uint64_t done = std::min(step.workTotal ? step.workDone : step.bytesDone, total);
    m_bar->setValue(static_cast<int>(done * 1000 / total));

    // The clock starts with the first step, not with the window, so waiting before it does not
    // slow the measured pace.
    if (!m_clock.isValid())
        m_clock.start();
    // The time left follows from the pace so far, once there is a pace to speak of.
    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    const double elapsed = static_cast<double>(m_clock.elapsed()) / 1000.0;
    // 20 seconds for a quarter of the work gives 20 * 0.75 / 0.25 = 60 seconds, shown as 1:00.
    // Below 2 percent or 2 seconds the label keeps its text.
    if (fraction >= 0.02 && fraction < 1 && elapsed >= 2) {
        const QString left = TimeLeft(elapsed * (1 - fraction) / fraction);
        m_timeLeft->setText(left.isEmpty() ? QString() : FormatResString(res::IDS_TIME_LEFT, {left}));
    } else if (fraction >= 1) {
        m_timeLeft->clear();
    }
}

QString ProgressWindow::TimeLeft(double seconds)
{
    // Written as a negation so that NaN is turned away too, along with times under a second.
    if (!(seconds >= 1))
        return {};
    // Rounded to the nearest second: 89.6 gives "1:30". Minutes are not turned into hours, so 3700
    // gives "61:40".
    const auto whole = static_cast<long long>(seconds + 0.5);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString ProgressWindow::FileText() const
{
    return m_file->text();
}

QString ProgressWindow::TimeLeftText() const
{
    return m_timeLeft->text();
}

int ProgressWindow::Permille() const
{
    return m_bar->value();
}

// Passing true also enables the button again after an earlier stop request.
void ProgressWindow::SetCancellable(bool cancellable)
{
    m_cancel->setVisible(cancellable);
    m_cancel->setEnabled(cancellable);
}

void ProgressWindow::OnCancel()
{
    // reject() comes here as well, so Esc must do nothing while Cancel is hidden or already
    // pressed.
    if (!m_cancel->isVisible() || !m_cancel->isEnabled())
        return;
    // Disabled before the signal goes out, so a SetStep call made by a receiver already sees the
    // stopping state.
    m_cancel->setEnabled(false);
    m_file->setText(LoadResString(res::IDS_STOPPING));
    emit cancelRequested();
}

void ProgressWindow::reject()
{
    // Esc cancels where Cancel is offered, and is ignored otherwise.
    OnCancel();
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    // Keeps the window open on a close request from the system; the owner can still hide it.
    event->ignore();
}

void ProgressWindow::keyPressEvent(QKeyEvent* event)
{
    // Only F1 without modifiers opens help. Other keys go to QDialog, which turns Esc into
    // reject().
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        ShowHelpContext(kHelpContextWizard, this);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kestrune
