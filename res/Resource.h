// Numbers of the program's resources: menus, commands, strings, icons, dialog
// templates and their controls. Handlers and resources meet on these numbers.
#pragma once

// Main frame: menu, accelerators, tool bar, icon and document string.
#define IDR_MAINFRAME 128
// The about box and its second icon.
#define IDD_ABOUTBOX 100
#define IDI_ABOUT_LOGO 138
#define IDC_ABOUT_VERSION 1026
// Tool bar image strip.
#define IDB_TOOLBAR 128

// Status bar indicators (their strings are the panes' size samples).
#define ID_INDICATOR_FILES 129
#define ID_INDICATOR_TOTALSIZE 130

// Commands of the menu bar and tool bar. The framework's standard ones keep
// their usual numbers: new 57600, about 57664, exit 57665.
#define ID_SETUP 32772
#define ID_RESIZE_AGAIN 32775
#define ID_SAVE_RESIZED 32776
#define ID_SEND_MAIL 32784
#define ID_SEND_MAIL_DIALOG 32785
#define ID_ADDRESS_BOOK 32787
#define ID_OPEN_MY_COMPUTER 32794
#define ID_SEND_ORIGINAL 32796
#define ID_INSERT_SIGNATURE 32800
#define ID_OPEN_LAST_FOLDER 32801
#define ID_START_MAILER 32803
#define ID_SAVE_BODY 32804

// Captions under the tool bar buttons.
#define IDS_CAPTION_NEW 10000
#define IDS_CAPTION_SEND 10001
#define IDS_CAPTION_ADDRESS_BOOK 10002
#define IDS_CAPTION_MY_COMPUTER 10003
#define IDS_CAPTION_SETUP 10004
#define IDS_CAPTION_LAST_FOLDER 10005
#define IDS_CAPTION_MAILER 10006

// Context menu of a thumbnail.
#define ID_ITEM_DELETE 101
#define ID_ITEM_ROTATE_0 102
#define ID_ITEM_ROTATE_90 103
#define ID_ITEM_ROTATE_180 104
#define ID_ITEM_ROTATE_270 105
#define ID_ITEM_PROPERTIES 108

// The resize bar: dialog template 128 and its controls.
#define IDD_RESIZEBAR 128
#define IDC_WIDTH_CHECK 2005
#define IDC_WIDTH_EDIT 2006
#define IDC_WIDTH_UNIT 1007
#define IDC_HEIGHT_CHECK 2008
#define IDC_HEIGHT_EDIT 2009
#define IDC_HEIGHT_UNIT 1010
#define IDC_QUALITY_SPIN 2046
#define IDC_QUALITY_EDIT 2047
#define IDC_ORIGINAL_CHECK 2048

// The compose form: dialog template 130 and its controls. The status bar
// prompt of each control is the string with the control's id.
#define IDD_MAILFORM 130
#define IDC_MAIL_SUBJECT 1001
#define IDC_MAIL_BODY 1002
#define IDC_MAIL_TO 1003
#define IDC_MAIL_CC 1004
#define IDC_MAIL_BCC 1005
#define IDC_MAIL_CLEAR 1016
#define IDC_MAIL_SEND 1022
#define IDC_MAIL_TO_BUTTON 1025
#define IDC_MAIL_CC_BUTTON 1026
#define IDC_MAIL_BCC_BUTTON 1027
#define IDC_MAIL_BODY_BUTTON 1028
#define IDC_MAIL_SUBJECT_BUTTON 1030
#define IDC_MAIL_NOTE 1031
#define IDC_MAIL_NOTE_MARK 1035
// Items of the compose view's pop-up menus.
#define ID_ADDRESS_HISTORY_FIRST 3000
#define ID_ADDRESS_HISTORY_LAST 3100
#define ID_NOTE_FILE_FIRST 4000
#define ID_NOTE_FILE_LAST 4100
#define ID_SUBJECT_FIRST 5000
#define ID_SUBJECT_LAST 5100

// The document template's string: window title and document names.
#define IDS_DOCUMENT_STRING IDR_MAINFRAME

// The property dialog of a photo: dialog template 133 and its controls.
#define IDD_PROPERTY 133
#define IDC_PROPERTY_SOURCE_PATH 1023
#define IDC_PROPERTY_NAME 1025
#define IDC_PROPERTY_SOURCE_BYTES 1026
#define IDC_PROPERTY_SOURCE_PIXELS 1027
#define IDC_PROPERTY_RESIZED_PATH 1028
#define IDC_PROPERTY_RESIZED_BYTES 1029
#define IDC_PROPERTY_RESIZED_PIXELS 1030

// The address book (dialog template 144) and the mail address dialog (145),
// their controls and the recipient-class badges.
#define IDD_ADDRESSBOOK 144
#define IDD_MAILADDRESS 145
#define IDC_ADDRESS_TABLE 1040
#define IDC_ADDRESS_NEW 1042
#define IDC_ADDRESS_CHANGE 1007
#define IDC_ADDRESS_DELETE 1006
#define IDC_MAILADDRESS_NAME 1043
#define IDC_MAILADDRESS_ADDRESS 1044
#define IDC_MAILADDRESS_GROUP 1045
#define IDI_RECIPIENT_TO 150
#define IDI_RECIPIENT_CC 151
#define IDI_RECIPIENT_BCC 152

// The settings dialog: template 131 and its controls. The size check boxes,
// edits and unit labels share the resize bar's numbers (2005, 2006, 1007,
// 2008, 2009, 1010).
#define IDD_SETUP 131
#define IDC_SETUP_SPLIT_SIZE 1011
#define IDC_SETUP_QUALITY 1012
#define IDC_SETUP_EXPAND 1013
#define IDC_SETUP_SPLIT 1014
#define IDC_SETUP_MAIL_DIALOG 1015
#define IDC_SETUP_CHAR_MARKER 1016
#define IDC_SETUP_FOLDER_TEMP 1017
#define IDC_SETUP_FOLDER_RESIZE 1018
#define IDC_SETUP_FOLDER_CHOSEN 1019
#define IDC_SETUP_FOLDER 1020
#define IDC_SETUP_BROWSE 1021
#define IDC_SETUP_SHOW_ADDRESS 1022
#define IDC_SETUP_NO_SUBJECT_OK 1023
#define IDC_SETUP_NO_NOTE_OK 1024
#define IDC_SETUP_SHOW_CHAR_MARKER 1025
#define IDC_SETUP_SHOW_TITLE 1034
#define IDC_SETUP_SHOW_RESIZE_BAR 1035
#define IDC_SETUP_SIGNATURE 1036
#define IDC_SETUP_FONT_TEXT 1037
#define IDC_SETUP_FONT 1038
#define IDC_SETUP_AUTO_SIGNATURE 1039
#define IDC_SETUP_MAPI_ADDRESS_BOOK 1041
