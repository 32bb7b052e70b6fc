#pragma once
// The program's help: the HTML document "velmora.hlp" beside the executable, shown in
// one help window at the topic of a context number. A topic is the anchor named
// "context-<number>" in the document (the wizard's Help buttons use context 10).

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace kestrune {

// The context of the wizard's help topic.
inline constexpr int kHelpContextWizard = 10;

// The anchor name of a context number: "context-10" for 10.
QString HelpAnchor(int context);

// The help file shown from now on. Until set: <executable folder>/velmora.hlp.
void SetHelpFilePath(const QString& path);
QString HelpFilePath();

// A window with the help document in a text browser.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Loads `path` (unless it is already loaded) and scrolls to the topic of `context`;
    // a context without a topic shows the document's start. False when the file cannot
    // be read; the window is then left as it was.
    bool Open(const QString& path, int context);

    QTextBrowser* Browser() const { return m_browser; }
    QString LoadedPath() const { return m_path; }

private:
    QTextBrowser* m_browser;
    QString m_path;
};

// Shows the shared help window at the topic of `context` and brings it to the front.
// The window belongs to `parent`'s window (or to the active modal dialog), so it takes
// input while that dialog runs. When the help file cannot be read, a message box owned
// by `parent` says so and the answer is false.
bool ShowHelpContext(int context, QWidget* parent = nullptr);

// The shared help window, nullptr until ShowHelpContext has made it.
HelpWindow* SharedHelpWindow();

} // namespace kestrune
