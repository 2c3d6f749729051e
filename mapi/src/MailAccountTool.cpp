// quillsnap-mail-account: opens the mail provider's account window (the SMTP
// account for mail sent without the compose window) outside the program, to
// set it up or change it before a send needs it.
#include "DirectSend.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return qsmapi::EditAccount() == SUCCESS_SUCCESS ? 0 : 1;
}
