#pragma once

#include <QStringList>

namespace vorda {
class AppDialogShell;
class NavigatorState;
} // namespace vorda

namespace vorda::test {

// What the tests of screens read off the navigator: the modal dialog on top and the
// notices on show.

// The modal dialog on top of the navigator, if any.
AppDialogShell *topDialog(const NavigatorState *navigator);

// Every text the dialog shows: its labels, then its themed texts, then its text atoms;
// nothing without a dialog.
QStringList dialogTexts(const AppDialogShell *shell);

enum class NoticeForm {
    // "title / message", also when the message is empty.
    titleAndMessage,
    // "title / message", or the title alone when the notice has no message.
    titleAlone,
};

// The notices on show over the navigator, oldest first.
QStringList noticeTexts(const NavigatorState *navigator, NoticeForm form = NoticeForm::titleAndMessage);

} // namespace vorda::test
