#include "wizard/WizardReporter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "res/StringTable.h"
#include "ui/Resources.h"
#include "wizard/VideoDimensionsDlg.h"

namespace kestrune {

using wizard::ToQ;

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

CProgressWindow::CProgressWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadResString(res::IDS_CAPTION));
    setWindowModality(Qt::ApplicationModal);
    // No close box: the copy cannot be interrupted half-way from here.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    auto* layout = new QVBoxLayout(this);
    m_file = new QLabel(this);
    m_file->setMinimumWidth(360);
    m_bytes = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    layout->addWidget(m_file);
    layout->addWidget(m_bar);
    layout->addWidget(m_bytes);
}

void CProgressWindow::SetStep(const CopyProgress& step)
{
    m_file->setText(QStringLiteral("Copying %1").arg(ToQ(step.file)));
    m_bytes->setText(QStringLiteral("%1 of %2").arg(FormatBytes(step.bytesDone), FormatBytes(step.bytesTotal)));
    const std::uint64_t total = step.bytesTotal ? step.bytesTotal : 1;
    const std::uint64_t done = std::min(step.bytesDone, total);
    m_bar->setValue(static_cast<int>(done * 1000 / total));
}

QString CProgressWindow::FileText() const
{
    return m_file->text();
}

int CProgressWindow::Permille() const
{
    return m_bar->value();
}

void CProgressWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

CWizardReporter::CWizardReporter(wizard::IPrompter& prompter, QWidget* owner) : m_prompter(prompter), m_owner(owner) {}

CWizardReporter::~CWizardReporter()
{
    Finish();
}

void CWizardReporter::showFileError(int stringId, const std::string& path)
{
    showMessage(stringId, path, MessageIcon::Error);
}

void CWizardReporter::showMessage(int stringId, const std::string& arg, MessageIcon icon)
{
    wizard::BoxIcon shown = wizard::BoxIcon::Exclamation;
    switch (icon) {
    case MessageIcon::Information:
        shown = wizard::BoxIcon::Information;
        break;
    case MessageIcon::Warning:
        shown = wizard::BoxIcon::Exclamation;
        break;
    case MessageIcon::Error:
        shown = wizard::BoxIcon::Stop;
        break;
    case MessageIcon::Question:
        shown = wizard::BoxIcon::Question;
        break;
    }
    QString text = LoadResString(stringId);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, ToQ(arg));
    m_prompter.message(m_owner, stringId, text, shown, wizard::MessageButtons::Ok);
}

bool CWizardReporter::askYesNo(int stringId, const std::string& arg)
{
    QString text = LoadResString(stringId);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, ToQ(arg));
    return m_prompter.message(m_owner, stringId, text, wizard::BoxIcon::Question, wizard::MessageButtons::YesNo) ==
           wizard::MessageAnswer::Yes;
}

VideoDimensions CWizardReporter::askVideoDimensions(const std::string& file, VideoDimensions proposed)
{
    CVideoDimensionsDlg dialog(m_prompter, m_owner);
    dialog.m_nWidth = proposed.width;
    dialog.m_nHeight = proposed.height;
    dialog.m_strFileName = ToQ(file);
    m_prompter.exec(dialog);
    return {dialog.m_nWidth, dialog.m_nHeight};
}

void CWizardReporter::progress(const CopyProgress& step)
{
    if (!m_window) {
        m_window = new CProgressWindow(m_owner);
        m_window->show();
        m_sinceRepaint.start();
        m_window->SetStep(step);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_lastFile = step.file;
        return;
    }
    // Repaint a few times a second and at each new file; painting on every block of a
    // fast copy would cost more than the copy.
    if (step.file == m_lastFile && m_sinceRepaint.elapsed() < 100 && step.bytesDone < step.bytesTotal)
        return;
    m_lastFile = step.file;
    m_sinceRepaint.restart();
    m_window->SetStep(step);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CWizardReporter::Finish()
{
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
    }
}

} // namespace kestrune
