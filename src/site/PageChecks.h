#pragma once
// What each wizard page checks before it lets Next go on, without a window. The wizard
// frame asks the page in view (each page calls its check with its own data);
// kestrune-cli build runs the same checks in page order on a project file. The last
// page's checks (destination folder) are the first steps of BuildSite.

#include <string>

#include "site/SiteReporter.h"

namespace kestrune {

class Project;

// The outcome of one page's check: passed, or the message that keeps the page in view.
struct PageCheck
{
    res::StringId stringId{}; // none: passed
    std::string arg;          // fills the message's "%s"
    MessageIcon icon = MessageIcon::Warning;

    bool Passed() const { return stringId == res::StringId{}; }
};

// Create or open: opening an existing project needs a path to a regular file that
// exists and can be read.
PageCheck CheckProjectToOpen(bool openExisting, const std::string& path);
// Page size: one of the two widths is chosen.
PageCheck CheckPageSize(const Project& project);
// Template: a design is chosen.
PageCheck CheckTemplateChosen(const std::string& templateName);
// Title page: a named picture exists (no picture is fine).
PageCheck CheckTitlePicture(const Project& project);

// Whether the create website page offers the Get Flash Player button: some video in
// the list is a Flash movie.
bool ProjectHasFlashVideo(const Project& project);

} // namespace kestrune
