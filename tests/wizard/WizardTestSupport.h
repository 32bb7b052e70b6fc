#pragma once
// Test doubles for the wizard's modal interfaces and a tiny template design on disk.

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "res/ControlIds.h"
#include "support/Controls.h"
#include "ui/LayoutHelpers.h"
#include "ui/Prompter.h"
#include "wizard/FinishedDialog.h"
#include "wizard/VideoDimensionsDialog.h"

namespace kestrune::test {

struct ShownMessage
{
    int stringId;
    QString text;
    BoxIcon icon;
    QString details = {};
};

// Answers every modal question from queues and records what was shown.
class FakePrompter final : public Prompter
{
public:
    std::vector<ShownMessage> messages;
    std::deque<MessageAnswer> yesNoAnswers;  // default Yes
    std::deque<QString> fileAnswers;         // open/save/folder/image dialogs, in order
    std::deque<QStringList> fileListAnswers; // open dialogs taking several files
    std::deque<std::function<int(QDialog&)>> dialogHandlers;
    int dialogsRun = 0;
    int finishedDialogs = 0;
    int dimensionQuestions = 0;
    bool answerDimensionsByHandler = false;
    // Called as each message is shown, before it is answered.
    std::function<void(const ShownMessage&, MessageButtons)> onMessage;

    MessageAnswer Message(QWidget* owner, res::StringId stringId, const QString& text, BoxIcon icon,
                          MessageButtons buttons) override
    {
        return MessageWithDetails(owner, stringId, text, {}, icon, buttons);
    }
    MessageAnswer MessageWithDetails(QWidget*, res::StringId stringId, const QString& text, const QString& details,
                                     BoxIcon icon, MessageButtons buttons) override
    {
        messages.push_back({stringId, text, icon, details});
        if (onMessage)
            onMessage(messages.back(), buttons);
        if (buttons == MessageButtons::Ok)
            return MessageAnswer::Ok;
        if (yesNoAnswers.empty())
            return MessageAnswer::Yes;
        const MessageAnswer a = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return a;
    }
    QString next()
    {
        if (fileAnswers.empty())
            return {};
        QString s = fileAnswers.front();
        fileAnswers.pop_front();
        return s;
    }
    QString OpenFile(QWidget*, const QString&) override { return next(); }
    QStringList OpenFiles(QWidget* owner, const QString& filter) override
    {
        lastOpenFilter = filter;
        if (fileListAnswers.empty())
            return Prompter::OpenFiles(owner, filter);
        QStringList list = fileListAnswers.front();
        fileListAnswers.pop_front();
        return list;
    }
    QString SaveFile(QWidget*, const QString&, const QString& initial, const QString& suffix) override
    {
        lastSaveInitial = initial;
        QString s = next();
        if (!s.isEmpty() && QFileInfo(s).suffix().isEmpty())
            s += QLatin1Char('.') + suffix;
        return s;
    }
    QString BrowseFolder(QWidget*, const QString&) override { return next(); }
    QString BrowseImage(QWidget*, const QString& initial, const QString&) override
    {
        lastImageInitial = initial;
        return next();
    }
    // Shows the dialog (as a modal run would) and lets the queued handler drive it.
    int Exec(QDialog& dialog) override
    {
        ++dialogsRun;
        finishedDialogs += qobject_cast<FinishedDialog*>(&dialog) != nullptr;
        dialog.setResult(0);
        dialog.show();
        int result = QDialog::Rejected;
        // Sizes the probe cannot read are answered with the proposal, unless a test asks.
        if (qobject_cast<VideoDimensionsDialog*>(&dialog) && !answerDimensionsByHandler) {
            ++dimensionQuestions;
            if (auto* ok = FindControlAs<QAbstractButton>(&dialog, res::ctl::dimensions::kOk))
                ok->click();
            result = dialog.result();
        } else if (!dialogHandlers.empty()) {
            auto handler = std::move(dialogHandlers.front());
            dialogHandlers.pop_front();
            result = handler(dialog);
        }
        dialog.hide();
        return result;
    }
    int lastId() const { return messages.empty() ? 0 : messages.back().stringId; }
    QString lastSaveInitial;
    QString lastOpenFilter;
    QString lastImageInitial;
};

// Starts nothing: paths and URLs accumulate, while program fields keep only the latest call.
// openResult answers both OpenLocalPath and OpenUrl.
class FakeLauncher final : public Launcher
{
public:
    QStringList opened;
    QString startedProgram;
    QStringList startedArguments;
    bool openResult = true;
    bool startResult = true;
    bool OpenLocalPath(const QString& path) override
    {
        opened << path;
        return openResult;
    }
    bool StartDetached(const QString& program, const QStringList& arguments) override
    {
        startedProgram = program;
        startedArguments = arguments;
        return startResult;
    }
    // The preview server: what was started, and the line it "printed".
    QString serverProgram;
    QStringList serverArguments;
    QString serverLine;
    QStringList openedUrls;
    bool OpenUrl(const QString& url) override
    {
        openedUrls << url;
        return openResult;
    }
    QString StartReadingFirstLine(const QString& program, const QStringList& arguments) override
    {
        serverProgram = program;
        serverArguments = arguments;
        return serverLine;
    }
};

// A 1 x 1 GIF: enough for a thumbnail, a picture and a GIF "video".
inline QByteArray TinyGif()
{
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                          0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                          0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                          0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    // The length is passed explicitly because the data contains zero bytes, where a plain C string
    // would end.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// A 64 x 48 AVI of 25 frames of 40 ms (one second) with an empty movie list: whole, as
// far as its headers tell, and no more than headers.
inline QByteArray TinyAvi()
{
    QByteArray b;
    auto u32 = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&b](quint16 v) {
        b.append(static_cast<char>(v & 0xFF));
        b.append(static_cast<char>(v >> 8));
    };
    auto cc = [&b](const char* four) { b.append(four, 4); };
    cc("RIFF");
    u32(0); // filled in below
    cc("AVI ");
    cc("LIST");
    u32(4 + 8 + 56 + 8 + 4 + 8 + 56 + 8 + 40);
    cc("hdrl");
    cc("avih");
    u32(56);
    u32(40000); // microseconds per frame
    u32(0);
    u32(0);
    u32(0x10);
    u32(25); // frames
    u32(0);
    u32(1);
    u32(0);
    u32(64);
    u32(48);
    for (int i = 0; i < 4; ++i)
        u32(0);
    cc("LIST");
    u32(4 + 8 + 56 + 8 + 40);
    cc("strl");
    cc("strh");
    u32(56);
    cc("vids");
    cc("DIB ");
    for (int i = 0; i < 10; ++i)
        u32(i == 3 ? 1 : i == 4 ? 25 : i == 6 ? 25 : 0); // scale 1, rate 25, length 25
    u16(0);
    u16(0);
    u16(64);
    u16(48);
    cc("strf");
    u32(40);
    u32(40);
    u32(64);
    u32(48);
    u16(1);
    u16(24);
    for (int i = 0; i < 6; ++i)
        u32(0);
    cc("LIST");
    u32(4);
    cc("movi");
    const quint32 riff = static_cast<quint32>(b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
    return b;
}

// A 550 x 400 Flash movie of one empty frame at 12 frames a second.
inline QByteArray TinySwf()
{
    static const unsigned char bytes[] = {'F',  'W',  'S',  0x06, 23,   0,    0,    0,    0x78, 0x00, 0x05, 0x5F,
                                          0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x00, 0x00};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

inline bool WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Opening for writing truncates an existing file. A failed write returns -1, which cannot
    // match the size, so it yields false.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace kestrune::test
