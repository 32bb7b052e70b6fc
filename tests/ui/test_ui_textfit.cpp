// Every text fits its control, in English and in German (the language module beside
// the programs), at 96 dpi and once more at 120 dpi (QT_FONT_DPI=120, see
// CMakeLists.txt): each dialog is built from its template as the program builds it
// (pages and the wizard frame brought back to their 96-dpi layout as they do), and each
// control's text is measured against its rectangle. KESTRUNE_SHOT_DIR=DIR saves each
// dialog as a picture for a look by eye.

#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "ui/DialogBuilder.h"
#include "ui/Display.h"
#include "ui/GradientDialog.h"
#include "ui/GroupFrame.h"
#include "ui/LayoutHelpers.h"
#include "ui/Resources.h"
#include "ui/TabStrip.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTest>

using namespace kestrune;

namespace {

const QString kGermanModule = QStringLiteral(KESTRUNE_BIN_DIR) + QStringLiteral("/LanDEU/LDravellin.DLL");

// Texts the program puts into controls after building them: each must fit.
struct RuntimeText
{
    int dialog;
    int control;
    res::StringId text;
    const char* fill = nullptr; // the text's one %s, where it has one
};
const RuntimeText kRuntimeTexts[] = {
    {res::dlg::kCreateSitePage, res::ctl::create_site::kConvertVideos, res::IDS_CONVERT_VIDEOS},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_SAVED},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_NAME},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_HOST},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_BUCKET},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_PORT},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_USER},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_KEY_ID},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_FOLDER_SFTP},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_FOLDER_FTP},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_FOLDER_S3},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_PASSWORD},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_KEY},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_ENDPOINT},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFieldHelp, res::IDS_FERRO_HELP_REGION},
    // Ferrolink's placeholders, each in the field it stands in for every protocol.
    {res::dlg::kFerrolink, res::ctl::ferrolink::kName, res::IDS_FERRO_NAME_PLACEHOLDER},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kHost, res::IDS_FERRO_HOST_PLACEHOLDER},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kHost, res::IDS_FERRO_BUCKET_PLACEHOLDER},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kPort, res::IDS_FERRO_PORT_PLACEHOLDER, "990"},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kUser, res::IDS_FERRO_USER_PLACEHOLDER},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kUser, res::IDS_FERRO_KEY_ID_PLACEHOLDER},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kPassword, res::IDS_FERRO_PASSWORD_PLACEHOLDER},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFolder, res::IDS_FERRO_FOLDER_PLACEHOLDER_SFTP},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFolder, res::IDS_FERRO_FOLDER_PLACEHOLDER_FTP},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kFolder, res::IDS_FERRO_FOLDER_PLACEHOLDER_S3},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kKeyFile, res::IDS_FERRO_KEY_PLACEHOLDER},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kEndpoint, res::IDS_FERRO_ENDPOINT_PLACEHOLDER},
    {res::dlg::kFerrolink, res::ctl::ferrolink::kRegion, res::IDS_FERRO_REGION_PLACEHOLDER},
};

QString Visible(QString text)
{
    // A single '&' marks the mnemonic and takes no room; "&&" shows one '&'.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

struct Misfit
{
    int dialog;
    int control;
    QString text;
    int needed;
    int room;
};

// What a text needs across in w, and the room w gives it; false when w shows no text
// this test measures.
bool Measure(QWidget* w, int& needed, int& room, QString& text)
{
    const QFontMetrics metrics(w->font());
    if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text();
        if (text.isEmpty() || !label->isVisibleTo(w->parentWidget()))
            return false;
        if (label->wordWrap() && label->height() >= 2 * metrics.lineSpacing()) {
            // A text that wraps needs the height of its lines at the label's width.
            needed = metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, text).height();
            room = label->height();
            return true;
        }
        needed = metrics.horizontalAdvance(text);
        room = label->width();
        return true;
    }
    if (auto* check = qobject_cast<QCheckBox*>(w)) {
        text = Visible(check->text());
        const QStyle* style = check->style();
        needed = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check) +
                 style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check) + metrics.horizontalAdvance(text);
        room = check->width();
        return !text.isEmpty();
    }
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        text = Visible(radio->text());
        const QStyle* style = radio->style();
        needed = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) +
                 style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio) +
                 metrics.horizontalAdvance(text);
        room = radio->width();
        return !text.isEmpty();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = Visible(button->text());
        // A pixel of border and three of air on either side: a caption that touches
        // the border reads as cut even when every letter is there.
        needed = metrics.horizontalAdvance(text) + 8;
        room = button->width();
        return !text.isEmpty();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // An empty field's placeholder: elided, not wrapped, when it is too long. The
        // frame and the field's own margins take four pixels a side.
        text = edit->placeholderText();
        needed = metrics.horizontalAdvance(text) + 8;
        room = edit->width();
        return !text.isEmpty();
    }
    if (auto* group = qobject_cast<GroupFrame*>(w)) {
        text = Visible(group->title());
        const QRect caption = GroupCaptionRect(group->title(), group->font());
        needed = caption.right() + 1 + 4;
        room = group->width();
        return !text.isEmpty();
    }
    return false;
}

bool IsTextControl(QWidget* w)
{
    return qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w);
}

} // namespace

class TestUiTextFit : public QObject
{
    Q_OBJECT

private slots:
    void everyTextFits_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("English") << QString();
        QTest::newRow("German") << kGermanModule;
    }

    void everyTextFits()
    {
        QFETCH(QString, module);
        if (!module.isEmpty())
            QVERIFY2(RegisterLanguageModule(module), qPrintable(module));
        else
            UnregisterLanguageModule();
        const QString shots = qEnvironmentVariable("KESTRUNE_SHOT_DIR");
        std::vector<Misfit> misfits;
        for (const res::DialogTemplate& t : res::BuiltInDialogs()) {
            GradientDialog dialog;
            QVERIFY(DialogBuilder().Build(&dialog, t.id));
            // Pages and the frame come back to their 96-dpi layout, as the wizard has them.
            if ((t.style & res::DS_CHILD) || t.id == res::dlg::kWizardFrame)
                NormalizeDpiLayout(&dialog, NDL_POSITION | NDL_SIZE);
            dialog.OnInitDialog();
            for (const RuntimeText& r : kRuntimeTexts) {
                if (r.dialog != t.id)
                    continue;
                QWidget* control = FindControl(&dialog, r.control);
                const QString shown =
                    r.fill ? FormatResString(r.text, {QString::fromLatin1(r.fill)}) : LoadResString(r.text);
                if (auto* button = qobject_cast<QAbstractButton*>(control))
                    button->setText(shown);
                else if (auto* label = qobject_cast<QLabel*>(control))
                    label->setText(shown);
                else if (auto* edit = qobject_cast<QLineEdit*>(control))
                    edit->setPlaceholderText(shown);
                int needed = 0, room = 0;
                QString text;
                if (control && Measure(control, needed, room, text) && needed > room)
                    misfits.push_back({t.id, r.control, text, needed, room});
            }

            const std::vector<QWidget*> controls = ChildControls(&dialog);
            for (QWidget* w : controls) {
                int needed = 0, room = 0;
                QString text;
                if (!Measure(w, needed, room, text))
                    continue;
                if (needed > room)
                    misfits.push_back({t.id, ControlId(w), text, needed, room});
                // A text control runs into no other control (a group frame or a tab
                // around it aside).
                if (!IsTextControl(w) || w->isHidden())
                    continue;
                for (QWidget* other : controls) {
                    if (other == w || other->isHidden() || qobject_cast<GroupFrame*>(other) ||
                        qobject_cast<TabStrip*>(other) || other->geometry().contains(w->geometry()))
                        continue;
                    const QRect overlap = w->geometry().intersected(other->geometry());
                    if (overlap.width() > 1 && overlap.height() > 1)
                        misfits.push_back({t.id, ControlId(w),
                                           text + QStringLiteral(" (runs into control %1)").arg(ControlId(other)),
                                           overlap.width(), 0});
                }
            }
            if (!shots.isEmpty()) {
                dialog.show();
                QVERIFY(QTest::qWaitForWindowExposed(&dialog));
                QDir().mkpath(shots);
                dialog.grab().save(
                    QDir(shots).filePath(QStringLiteral("%1-%2-%3dpi.png")
                                             .arg(t.id)
                                             .arg(module.isEmpty() ? QStringLiteral("en") : QStringLiteral("de"))
                                             .arg(ScreenDpiY())));
            }
        }
        UnregisterLanguageModule();
        QStringList report;
        for (const Misfit& m : misfits)
            report << QStringLiteral("dialog %1, control %2: \"%3\" needs %4 px, has %5")
                          .arg(m.dialog)
                          .arg(m.control)
                          .arg(m.text)
                          .arg(m.needed)
                          .arg(m.room);
        QVERIFY2(report.isEmpty(), qPrintable(QStringLiteral("at %1 dpi:\n").arg(ScreenDpiY()) + report.join('\n')));
    }
};

QTEST_MAIN(TestUiTextFit)
#include "test_ui_textfit.moc"
