/*
 * Reads a video file's header and turns the result into what the wizard's list shows: a state, a
 * short note and a reason. CheckEntryFile does the reading and settles the state; the functions
 * after it only map or format its result. File problems are settled first, so the playback
 * decision is asked only about a file that has none.
 */
#include "wizard/VideoFileCheck.h"

#include "base/FileKinds.h"
#include "base/TextFormat.h"
#include "convert/PlayableDecision.h"
#include "ui/Prompter.h"
#include "ui/Resources.h"

namespace kestrune::wizard {

EntryCheck CheckEntryFile(const std::string& file)
{
    using media::FileProblem;
    const media::VideoCheck check = media::CheckVideoFile(file);
    EntryCheck entry;
    // Copied before the switch, so that the early returns for a damaged file still carry its
    // format, size and length into the note.
    entry.problem = check.problem;
    entry.format = ToQ(media::FileFormatName(check.format, ExtensionOf(file)));
    entry.size = check.size;
    entry.durationSeconds = check.durationSeconds;
    entry.detail = check.detail;
    switch (check.problem) {
    case FileProblem::Missing:
        entry.state = EntryState::Missing;
        return entry;
    case FileProblem::Unreadable:
        entry.state = EntryState::Unreadable;
        return entry;
    case FileProblem::Empty:
    // Both share one state, but entry.problem keeps them apart, so ProblemText can still give each
    // its own reason.
    case FileProblem::NotVideo:
        entry.state = EntryState::NotVideo;
        return entry;
    case FileProblem::CutShort:
    case FileProblem::BadHeader:
        entry.state = EntryState::Damaged;
        return entry;
    case FileProblem::None:
        break;
    }
    // Flash movies play in the site's emulator and GIF pictures as pictures; the others
    // as the playback decision says, from the header just read.
    if (VideoKindOf(file) != VideoKind::MediaPlayer) {
        entry.state = EntryState::PlaysAsIs;
        return entry;
    }
    switch (DecidePlayback(check.mediaInfoRead, check.mediaInfo, ExtensionOf(file), check.fileBytes)) {
    case PlaybackRoute::PlayAsIs:
        entry.state = EntryState::PlaysAsIs;
        break;
    case PlaybackRoute::MoveIndexToFront:
        entry.state = EntryState::IndexMoved;
        break;
    case PlaybackRoute::MakeWebSized:
    // The list does not tell these two routes apart: both show the words for Converted.
    case PlaybackRoute::Convert:
        entry.state = EntryState::Converted;
        break;
    }
    return entry;
}

res::StringId StateText(EntryState state)
{
    switch (state) {
    case EntryState::Checking:
        return res::IDS_LIST_CHECKING;
    case EntryState::PlaysAsIs:
        return res::IDS_LIST_PLAYS_AS_IS;
    case EntryState::IndexMoved:
        return res::IDS_LIST_INDEX_MOVED;
    case EntryState::Converted:
        return res::IDS_LIST_CONVERTED;
    case EntryState::NotVideo:
        return res::IDS_LIST_NOT_VIDEO;
    case EntryState::Damaged:
        return res::IDS_LIST_DAMAGED;
    case EntryState::Missing:
        return res::IDS_LIST_MISSING;
    case EntryState::Unreadable:
        return res::IDS_LIST_UNREADABLE;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return res::IDS_LIST_CHECKING;
}

res::StringId ProblemText(media::FileProblem problem)
{
    using media::FileProblem;
    switch (problem) {
    case FileProblem::None:
        return res::StringId{};
    case FileProblem::Missing:
        return res::IDS_WHY_MISSING;
    case FileProblem::Unreadable:
        return res::IDS_WHY_UNREADABLE;
    case FileProblem::Empty:
        return res::IDS_WHY_EMPTY;
    case FileProblem::NotVideo:
        return res::IDS_WHY_NOT_VIDEO;
    case FileProblem::CutShort:
        return res::IDS_WHY_CUT_SHORT;
    case FileProblem::BadHeader:
        return res::IDS_WHY_BAD_HEADER;
    }
    return res::StringId{};
}

QStringList EntryNoteForms(const EntryCheck& check)
{
    const QString kind = check.format;
    // Both sides must be known: 640 by 0 gives an empty part, which the loop below leaves out.
    const QString size = check.size.width > 0 && check.size.height > 0
                             ? QStringLiteral("%1 \u00D7 %2").arg(check.size.width).arg(check.size.height)
                             : QString();
    const QString length = ToQ(FormatLength(check.durationSeconds));
    const QString state = LoadResString(StateText(check.state));
    QStringList forms;
    // With AVI, 640 × 480 and 0:12 this gives four forms: all parts, then without the size, then
    // kind and state, then the state alone.
    for (const QStringList& parts : {QStringList{kind, size, length, state}, QStringList{kind, length, state},
                                     QStringList{kind, state}, QStringList{state}}) {
        QStringList shown;
        for (const QString& part : parts)
            if (!part.isEmpty())
                shown << part;
        const QString form = shown.join(QStringLiteral(" \u00B7 "));
        // Without a size the first two forms come out the same, and only one is kept.
        if (!forms.contains(form))
            forms << form;
    }
    return forms;
}

QString EntryNote(const EntryCheck& check)
{
    // There is always a first form: the loop's first pass adds its text to a still empty list,
    // whatever it holds.
    return EntryNoteForms(check).constFirst();
}

QString FitEntryNote(const QStringList& forms, const QFontMetrics& metrics, int width)
{
    // The forms run from longest to shortest, so the first that fits also tells the most.
    for (const QString& form : forms)
        if (metrics.horizontalAdvance(form) <= width)
            return form;
    // The check for an empty list must come first, as constLast needs an element.
    return forms.isEmpty() ? QString() : metrics.elidedText(forms.constLast(), Qt::ElideRight, width);
}

} // namespace kestrune::wizard
