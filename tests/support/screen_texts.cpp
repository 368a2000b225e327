/*
 * Turns what the navigator currently shows into plain strings that tests can compare. Each
 * function takes a null pointer and answers with null or an empty list, so the result of topDialog
 * can go straight into dialogTexts.
 */
#include "support/screen_texts.h"

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"

#include <QLabel>

namespace vorda::test {

AppDialogShell *topDialog(const NavigatorState *navigator)
{
    Route *top = navigator ? navigator->topRoute() : nullptr;
    // A modal route whose content is some other widget also gives null, through the cast.
    return top && top->kind() == Route::Kind::Modal ? qobject_cast<AppDialogShell *>(top->content()) : nullptr;
}

QStringList dialogTexts(const AppDialogShell *shell)
{
    QStringList out;
    if (!shell)
        return out;
    // The search covers nested children, hidden ones included.
    for (const QLabel *label : shell->findChildren<QLabel *>())
        out << label->text();
    for (const ThemedText *text : shell->findChildren<ThemedText *>())
        out << text->text();
    for (const AppTextAtom *text : shell->findChildren<AppTextAtom *>())
        out << text->text();
    return out;
}

QStringList noticeTexts(const NavigatorState *navigator, NoticeForm form)
{
    QStringList out;
    if (!navigator)
        return out;
    for (const TavroToast *toast : navigator->overlayLayer()->findChildren<TavroToast *>()) {
        // With title "Saved" and no message, titleAlone gives "Saved" and titleAndMessage gives
        // "Saved / ".
        if (form == NoticeForm::titleAlone && toast->message().isEmpty())
            out << toast->title();
        else
            out << toast->title() + QStringLiteral(" / ") + toast->message();
    }
    return out;
}

} // namespace vorda::test
