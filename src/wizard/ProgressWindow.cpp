#include "wizard/ProgressWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

#include "res/StringTable.h"
#include "ui/Resources.h"
#include "wizard/Prompter.h"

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

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent)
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

void ProgressWindow::SetStep(const CopyProgress& step)
{
    m_file->setText(QStringLiteral("Copying %1").arg(ToQ(step.file)));
    m_bytes->setText(QStringLiteral("%1 of %2").arg(FormatBytes(step.bytesDone), FormatBytes(step.bytesTotal)));
    const std::uint64_t total = step.bytesTotal ? step.bytesTotal : 1;
    const std::uint64_t done = std::min(step.bytesDone, total);
    m_bar->setValue(static_cast<int>(done * 1000 / total));
}

QString ProgressWindow::FileText() const
{
    return m_file->text();
}

int ProgressWindow::Permille() const
{
    return m_bar->value();
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

} // namespace kestrune
