/*
 * Adds the status bar prompts of the compose form's controls to the GUI layer's string table, on
 * the first call only.
 */
#include "res/StringsCompose.h"

#include "GuiResources.h"

namespace {

// The ids are literal control numbers, so a control renumbered in the form needs the same change
// here.
const STRINGRESOURCE kComposePrompts[] = {
    {1001, "メールの件名を入力します。"},
    {1002, "メールの本文を入力します。"},
    {1003, "宛先に指定されているアドレスを表示しています。"},
    {1004, "CCに指定されているアドレスを表示しています。"},
    {1005, "BCCに指定されているアドレスを表示しています。"},
    {1016, "宛先、CC、BCCに指定されているアドレスを消去します。"},
    {1022, "メールを送信します。(添付ファイルが無いときは有効になりません)"},
    {1025, "送信者リストからアドレスを選択し宛先へ設定します。"},
    {1026, "送信者リストからアドレスを選択しCCへ設定します。"},
    {1027, "送信者リストからアドレスを選択しBCCへ設定します。"},
    {1028, "本文に入れる定型文を選択します。"},
    {1030, "過去の件名を表示し選択を行います。"},
};

} // namespace

void RegisterComposeStrings() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterStringTable(kComposePrompts, sizeof kComposePrompts / sizeof kComposePrompts[0]);
}
