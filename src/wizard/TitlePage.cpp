/*
 * Moves the title, description and picture path between the page's fields and the project. The
 * constructor fills the fields from the project, and CheckBeforeNext reads them back before the
 * picture is checked. A browsed picture path goes into its field only and reaches the project with
 * the next read.
 */
#include "wizard/TitlePage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "base/PathHelpers.h"
#include "base/PathUtil.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"

namespace kestrune {

namespace ctl = res::ctl;
namespace ids = res::ctl::title_page;
namespace dlg = res::dlg;

TitlePage::TitlePage(Project& project, Prompter& prompter, QWidget* parent)
    : WizardPage(dlg::kTitlePage, res::IDS_TAB_TITLE_PAGE, project, prompter, parent)
{
    SetUpPage(ctl::page::kTab, {ids::kTitleGroup, ids::kDescriptionGroup, ids::kPictureGroup},
              {ids::kPictureNote, ctl::page::kSidePicture});
    connect(Ctl<QAbstractButton>(ids::kBrowse), &QAbstractButton::clicked, this, &TitlePage::OnBrowse);
    updateData(false);
}

void TitlePage::updateData(bool fromControls)
{
    auto* title = Ctl<QLineEdit>(ids::kTitle);
    auto* description = Ctl<QPlainTextEdit>(ids::kDescription);
    auto* picture = Ctl<QLineEdit>(ids::kPicture);
    if (fromControls) {
        m_project.TitleText = FromQ(title->text());
        QString text = description->toPlainText();
        // Reducing CRLF to LF first keeps the second step from doubling the carriage return:
        // "a\r\nb" becomes "a\nb" and then "a\r\nb" again, where expanding at once would give
        // "a\r\r\nb". The project therefore holds CRLF between lines.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        m_project.DescriptionText = FromQ(text);
        m_project.PictureFilePath = FromQ(picture->text());
        return;
    }
    title->setText(ToQ(m_project.TitleText));
    QString text = ToQ(m_project.DescriptionText);
    description->setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    picture->setText(ToQ(m_project.PictureFilePath));
}

void TitlePage::OnBrowse()
{
    auto* picture = Ctl<QLineEdit>(ids::kPicture);
    QString initial = picture->text();
    // A path without an existing file is not passed on as the starting picture; the field itself
    // keeps it.
    if (!FileExists(FromQ(initial)))
        initial.clear();
    const QString path =
        m_prompter.BrowseImage(window(), initial, QStringLiteral("*.jpg;*.jpeg;*.gif|*.jpg;*.jpeg;*.gif||"));
    if (!path.isEmpty())
        picture->setText(path);
}

PageCheck TitlePage::CheckBeforeNext()
{
    // The check looks at the project and not at the fields, so the typed values must be taken over
    // first.
    updateData(true);
    return CheckTitlePicture(m_project);
}

} // namespace kestrune
