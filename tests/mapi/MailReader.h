// Reads a received message back with Python's email package (a real MIME
// parser, independent of the one that wrote it) and hands the result over
// as JSON.
#pragma once

#include "MapiTestSupport.h"
#include "Process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace mapitest {

inline QJsonObject ReadMail(const std::string& file) {
    std::string output;
    auto result = qsmapi::RunProcess({"/usr/bin/python3", QS_MAPI_TEST_DATA "/read_mail.py", file},
                                     nullptr, &output);
    EXPECT_TRUE(result.Succeeded()) << "read_mail.py failed on " << file;
    return QJsonDocument::fromJson(QByteArray::fromStdString(output)).object();
}

// [[display name, address], ...] as written in a decoded address header.
inline std::vector<std::pair<std::string, std::string>> Mailboxes(const QJsonValue& value) {
    std::vector<std::pair<std::string, std::string>> result;
    for (const QJsonValue& pair : value.toArray())
        result.emplace_back(pair[0].toString().toStdString(), pair[1].toString().toStdString());
    return result;
}

inline std::vector<std::string> Strings(const QJsonValue& value) {
    std::vector<std::string> result;
    for (const QJsonValue& v : value.toArray())
        result.push_back(v.toString().toStdString());
    return result;
}

inline bool HasHeader(const QJsonObject& mail, const std::string& name) {
    for (const std::string& h : Strings(mail["header_names"]))
        if (strcasecmp(h.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

} // namespace mapitest
