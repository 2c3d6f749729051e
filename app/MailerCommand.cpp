/*
 * Takes the quoted program off the front of a command text; null gives an empty text.
 */
#include "app/MailerCommand.h"

CString MailerProgramFromCommand(const char* commandText) {
    CString text(commandText ? commandText : "");
    if (text.GetLength() > 0 && text[0] == '"') {
        const int closing = text.Find('"', 1);
        if (closing > 0)
            return text.Left(closing + 1);
    }
    return text;
}
