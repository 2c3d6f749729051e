// WM_COPYDATA between running copies of a program: a private local socket per name. A message
// is the 8-byte dwData, the 4-byte length and the bytes (little-endian); the answer is the
// 8-byte LRESULT of the receiving window.
#include "GuiInternal.h"
#include "WinBase.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr qint64 kHeaderSize = 12;
constexpr quint32 kLargestMessage = 16u << 20;

std::string SocketPath(LPCSTR name) {
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        folder = runtime;
    } else {
        char temp[4096] = {};
        if (GetTempPath(sizeof temp, temp) == 0)
            return {};
        folder = temp;
    }
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    std::string safe;
    for (const char* p = name ? name : ""; *p; ++p)
        safe += (*p == '/' ? '_' : *p);
    return folder + "/" + safe + "-" + std::to_string(::getuid()) + ".sock";
}

struct Receiver {
    QLocalServer* server = nullptr;
    HWND window = nullptr;
};

std::map<std::string, Receiver>& Receivers() {
    static std::map<std::string, Receiver> receivers;
    return receivers;
}

void PutLittleEndian(char* out, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

quint64 GetLittleEndian(const char* in, int bytes) {
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<quint64>(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}

// Reads one message from a connection as it arrives and answers it once it is whole.
void Serve(QLocalSocket* socket, const std::string& name) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, name] {
        buffer->append(socket->readAll());
        if (buffer->size() < kHeaderSize)
            return;
        const quint32 length = static_cast<quint32>(GetLittleEndian(buffer->constData() + 8, 4));
        if (length > kLargestMessage) {
            socket->abort();
            return;
        }
        if (buffer->size() < kHeaderSize + length)
            return;
        auto it = Receivers().find(name);
        LRESULT result = 0;
        if (it != Receivers().end() && IsWindow(it->second.window)) {
            COPYDATASTRUCT data{};
            data.dwData = static_cast<ULONG_PTR>(GetLittleEndian(buffer->constData(), 8));
            data.cbData = length;
            data.lpData = buffer->data() + kHeaderSize;
            result =
                SendMessage(it->second.window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        }
        char answer[8];
        PutLittleEndian(answer, static_cast<quint64>(result), 8);
        socket->write(answer, sizeof answer);
        socket->flush();
        socket->disconnectFromServer();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

BOOL RegisterInstanceWindow(LPCSTR name, HWND hwnd) {
    gui::EnsureApplication();
    const std::string path = SocketPath(name);
    if (path.empty() || !IsWindow(hwnd))
        return FALSE;
    UnregisterInstanceWindow(name);
    {
        // A live receiver answers a connection; a socket file left by a copy that crashed does
        // not, and is replaced.
        QLocalSocket probe;
        probe.connectToServer(QString::fromStdString(path));
        if (probe.waitForConnected(200)) {
            probe.abort();
            return FALSE;
        }
    }
    QLocalServer::removeServer(QString::fromStdString(path));
    auto* server = new QLocalServer(qApp);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(QString::fromStdString(path))) {
        delete server;
        return FALSE;
    }
    const std::string key = name ? name : "";
    QObject::connect(server, &QLocalServer::newConnection, server, [server, key] {
        while (QLocalSocket* socket = server->nextPendingConnection())
            Serve(socket, key);
    });
    Receivers()[key] = Receiver{server, hwnd};
    return TRUE;
}

void UnregisterInstanceWindow(LPCSTR name) {
    auto it = Receivers().find(name ? name : "");
    if (it == Receivers().end())
        return;
    it->second.server->close(); // removes the socket file
    delete it->second.server;
    Receivers().erase(it);
}

BOOL SendCopyDataToInstance(LPCSTR name, const COPYDATASTRUCT* data, DWORD timeout,
                            LRESULT* result) {
    const std::string path = SocketPath(name);
    if (path.empty() || !data || data->cbData > kLargestMessage)
        return FALSE;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(static_cast<int>(timeout)))
        return FALSE;
    QByteArray message(kHeaderSize, '\0');
    PutLittleEndian(message.data(), data->dwData, 8);
    PutLittleEndian(message.data() + 8, data->cbData, 4);
    if (data->cbData)
        message.append(static_cast<const char*>(data->lpData),
                       static_cast<qsizetype>(data->cbData));
    socket.write(message);
    if (!socket.waitForBytesWritten(static_cast<int>(timeout)))
        return FALSE;
    QByteArray answer;
    while (answer.size() < 8) {
        if (!socket.waitForReadyRead(static_cast<int>(timeout)))
            return FALSE;
        answer.append(socket.readAll());
    }
    if (result)
        *result = static_cast<LRESULT>(GetLittleEndian(answer.constData(), 8));
    return TRUE;
}
