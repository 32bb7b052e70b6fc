#include "wizard/ProgressWindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "base/TextFormat.h"
#include "res/StringTable.h"
#include "ui/HelpViewer.h"
#include "ui/Prompter.h"
#include "ui/Resources.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {
namespace {

// Lines of the label that says what is being done.
constexpr int kFileLines = 2;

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
    // A fixed width, so that the window keeps its size whatever the names are; wide
    // enough for a sentence and a title or two in the font in use.
    m_file->setFixedWidth(std::max(360, 56 * m_file->fontMetrics().averageCharWidth()));
    // Two lines for what is being done: long titles wrap, and several are shortened in
    // their middle (ShownNames) rather than cut at the window's edge.
    m_file->setWordWrap(true);
    m_file->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_file->setFixedHeight(kFileLines * m_file->fontMetrics().lineSpacing());
    m_bytes = new QLabel(this);
    m_timeLeft = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(LoadResString(res::IDS_PROGRESS_CANCEL), this);
    m_cancel->setVisible(false);
    // The style's own margin leaves a long word ("Abbrechen" at 120 dpi) touching the
    // button's edges: a character's width of room on either side.
    const QFontMetrics cancelMetrics = m_cancel->fontMetrics();
    m_cancel->setMinimumWidth(cancelMetrics.horizontalAdvance(m_cancel->text()) + 4 * cancelMetrics.averageCharWidth());
    connect(m_cancel, &QPushButton::clicked, this, &ProgressWindow::OnCancel);
    auto* row = new QHBoxLayout;
    row->addWidget(m_timeLeft, 1);
    row->addWidget(m_cancel);
    layout->addWidget(m_file);
    layout->addWidget(m_bar);
    layout->addWidget(m_bytes);
    layout->addLayout(row);
}

void ProgressWindow::SetStep(const CopyProgress& step, const QStringList& titles)
{
    QStringList names = titles;
    if (names.isEmpty() && !step.file.empty())
        names << ToQ(step.file);
    const bool several = names.size() > 1;
    const bool stopping = m_cancel->isVisible() && !m_cancel->isEnabled();
    if (!stopping && !names.isEmpty()) {
        res::StringId id = several ? res::IDS_COPYING_FILES : res::IDS_COPYING_FILE;
        switch (step.step) {
        case BuildStep::Copy:
            break;
        case BuildStep::Convert:
            if (step.quickCopy)
                id = several ? res::IDS_PREPARING_FILES : res::IDS_PREPARING_FILE;
            else
                id = several ? res::IDS_CONVERTING_FILES : res::IDS_CONVERTING_FILE;
            break;
        case BuildStep::Poster:
            id = several ? res::IDS_TAKING_POSTERS : res::IDS_TAKING_POSTER;
            break;
        }
        // The sentence in two lines at most, as the label wraps it: the names give way
        // in their middle, and the words around them stay whole.
        const QFontMetrics metrics(m_file->font());
        const int width = m_file->width();
        const auto fits = [&](const QString& text) {
            return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height() <=
                   kFileLines * metrics.lineSpacing();
        };
        const QString all = names.join(QStringLiteral(", "));
        QString text = FormatResString(id, all);
        for (int room = metrics.horizontalAdvance(all); !fits(text) && room > 0; room -= std::max(8, room / 8))
            text = FormatResString(id, metrics.elidedText(all, Qt::ElideMiddle, room));
        m_file->setText(text);
        m_file->setToolTip(names.join(QLatin1Char('\n')));
    }
    // What the bar measures: the videos, conversions included; plain bytes only for a
    // run without videos.
    if (step.videosTotal > 0)
        m_bytes->setText(
            FormatResString(res::IDS_VIDEOS_DONE, {QString::number(std::min(step.videosDone, step.videosTotal)),
                                                   QString::number(step.videosTotal)}));
    else
        m_bytes->setText(FormatResString(res::IDS_BYTES_OF,
                                         {ToQ(FormatByteSize(step.bytesDone)), ToQ(FormatByteSize(step.bytesTotal))}));
    // The bar covers the whole run, conversions included, when the engine measures it.
    const std::uint64_t total = step.workTotal ? step.workTotal : step.bytesTotal ? step.bytesTotal : 1;
    const std::uint64_t done = std::min(step.workTotal ? step.workDone : step.bytesDone, total);
    m_bar->setValue(static_cast<int>(done * 1000 / total));

    // The time left by the command line's rule: the pace of the work (conversions by
    // their judged pictures) since it began to move.
    const std::optional<double> seconds = m_estimate.Update(step.workDone, step.workTotal, step.bytesDone,
                                                            step.bytesTotal, TimeLeftEstimate::Clock::now());
    if (seconds) {
        const QString left = TimeLeft(*seconds);
        m_timeLeft->setText(left.isEmpty() ? QString() : FormatResString(res::IDS_TIME_LEFT, left));
    } else if (done >= total) {
        m_timeLeft->clear();
    }
}

QString ProgressWindow::TimeLeft(double seconds)
{
    return ToQ(FormatTimeLeft(seconds));
}

QString ProgressWindow::FileText() const
{
    return m_file->text();
}

QString ProgressWindow::CountText() const
{
    return m_bytes->text();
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
