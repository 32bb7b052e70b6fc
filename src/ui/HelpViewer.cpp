/*
 * Shows one shared help window, whichever dialog asks for it. ShowHelpContext creates the window
 * or moves it to the asking dialog, has it load the file, and only then shows it and scrolls to
 * the topic. The window loads a path once and afterwards only scrolls within it.
 */
#include "ui/HelpViewer.h"

#include "res/StringTable.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kestrune {
namespace {

QString& HelpPathSetting()
{
    static QString path;
    return path;
}

// The pointer clears itself when the window is destroyed, for example together with its owner, so
// the next request makes a new window instead of using a dead one.
QPointer<HelpWindow>& SharedWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

QString HelpAnchor(int context)
{
    return QStringLiteral("context-%1").arg(context);
}

void SetHelpFilePath(const QString& path)
{
    HelpPathSetting() = path;
}

QString HelpFilePath()
{
    // An empty path counts as not set, so setting one brings the default back.
    if (!HelpPathSetting().isEmpty())
        return HelpPathSetting();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora.hlp"));
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setWindowTitle(LoadResString(res::IDS_CAPTION));
    setWindowIcon(LoadResIcon(128));
    // Links inside the document move within it; links to the outside stay inert, so
    // a help file can never start anything.
    m_browser->setOpenExternalLinks(false);
    // With this off the browser follows no link by itself; it only reports the click to the
    // handler below.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // Only a bare fragment passes: "#context-10" scrolls, while "other.html#context-10" has a
        // path and is ignored.
        if (url.isRelative() && url.path().isEmpty() && url.hasFragment())
            m_browser->scrollToAnchor(url.fragment());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(620, 560);
}

bool HelpWindow::Open(const QString& path, int context)
{
    // The same path is not read again, so changes made to the file while it is loaded do not show.
    if (path != m_path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        m_browser->setHtml(QString::fromUtf8(bytes));
        const QString title = m_browser->documentTitle();
        if (!title.isEmpty())
            setWindowTitle(title);
        // Stored only after a successful read, so a path that failed is tried again next time.
        m_path = path;
    }
    m_browser->scrollToAnchor(HelpAnchor(context));
    return true;
}

bool ShowHelpContext(int context, QWidget* parent)
{
    // Without a parent or an active modal dialog the owner is null and the window stands alone.
    QWidget* owner = parent ? parent->window() : QApplication::activeModalWidget();
    QPointer<HelpWindow>& window = SharedWindow();
    if (!window)
        window = new HelpWindow(owner);
    else if (window->parentWidget() != owner) {
        // A window that belongs to another dialog would be blocked by this one's modality.
        const QRect geometry = window->geometry();
        // Changing the parent hides the window and can lose its place. The Window flag keeps it
        // top-level instead of embedding it in the owner, the saved geometry puts it back, and
        // show() below makes it visible again.
        window->setParent(owner, Qt::Window);
        window->setGeometry(geometry);
    }
    if (!window->Open(HelpFilePath(), context)) {
        QString text = LoadResString(res::IDS_HELP_NOT_OPENED);
        text.replace(QLatin1String("%s"), HelpFilePath());
        QMessageBox::warning(parent, LoadResString(res::IDS_CAPTION), text);
        return false;
    }
    window->show();
    window->raise();
    window->activateWindow();
    // The document lays itself out when shown; scroll again so the topic is at the top.
    window->Browser()->scrollToAnchor(HelpAnchor(context));
    return true;
}

HelpWindow* SharedHelpWindow()
{
    return SharedWindow().data();
}

} // namespace kestrune
