#pragma once
// The wizard's site build off the user-interface thread: the window keeps painting,
// the progress window's Cancel stops the build at once, and every message and question
// of the site engine still comes up as a modal dialog on the user-interface thread.

#include <string>

namespace kestrune {

class Project;
class WizardReporter;
struct SiteContext;

// Runs BuildSite(project, folder, ctx) on a worker thread and waits for it, processing
// the user-interface thread's events meanwhile. ctx.reporter is not used: the engine's
// messages, questions and progress go to reporter, on this thread (a question waits
// for its answer). The progress window opens with the writing's first step, once the
// folder's questions are answered; its Cancel sets the run's cancel flag, after which
// the build answers false with ctx.cancelled set. The caller keeps its own window from
// taking input meanwhile.
bool BuildSiteInBackground(const Project& project, const std::string& folder, SiteContext& ctx,
                           WizardReporter& reporter);

} // namespace kestrune
