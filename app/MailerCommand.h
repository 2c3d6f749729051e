// The program to start for the "start the mail client" command, made from the
// desktop's mailto command text.
#pragma once

#include "CString.h"

// A text that begins with a double quote and has a second one is cut right
// after that second quote (the quotes stay); any other text is used whole.
CString MailerProgramFromCommand(const char* commandText);
