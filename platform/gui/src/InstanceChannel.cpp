// WM_COPYDATA between running copies of a program: a local socket per name in the user's
// private folder, the one that holds the single-instance lock (InstanceMessage.h gives the
// bytes).
#include "GuiInternal.h"
#include "InstanceMessage.h"
#include "WinBase.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <map>
#include <string>

namespace {

// In the private folder only (never a shared one such as $TMPDIR or /tmp itself): another
// user who could listen there would receive the paths and answer in our place.
std::string SocketPath(LPCSTR name) {
    const CString folder = GetPrivateFolder();
    if (folder.IsEmpty())
        return {};
    std::string safe;
    for (const char* p = name ? name : ""; *p; ++p)
        safe += (*p == '/' ? '_' : *p);
    return folder.Str() + safe + ".sock";
}

struct Receiver {
    QLocalServer* server = nullptr;
    HWND window = nullptr;
};

std::map<std::string, Receiver>& Receivers() {
    static std::map<std::string, Receiver> receivers;
    return receivers;
}

// Reads one message from a connection as it arrives and answers it once it is whole.
void Serve(QLocalSocket* socket, const std::string& name) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, name] {
        buffer->append(socket->readAll());
        instance::Message message;
        const instance::ReadState state = instance::ReadMessage(
            buffer->constData(), static_cast<std::size_t>(buffer->size()), message);
        if (state == instance::ReadState::Invalid) {
            socket->abort();
            return;
        }
        if (state == instance::ReadState::Incomplete)
            return;
        auto it = Receivers().find(name);
        LRESULT result = 0;
        if (it != Receivers().end() && IsWindow(it->second.window)) {
            COPYDATASTRUCT data{};
            data.dwData = static_cast<ULONG_PTR>(message.data);
            data.cbData = message.length;
            data.lpData = const_cast<char*>(message.bytes);
            result =
                SendMessage(it->second.window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        }
        const std::string answer = instance::WriteAnswer(result);
        socket->write(answer.data(), static_cast<qint64>(answer.size()));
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
    if (path.empty() || !data || data->cbData > instance::kLargestMessage)
        return FALSE;
    const std::string message = instance::WriteMessage(data->dwData, data->lpData, data->cbData);
    if (message.empty())
        return FALSE;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(static_cast<int>(timeout)))
        return FALSE;
    socket.write(message.data(), static_cast<qint64>(message.size()));
    if (!socket.waitForBytesWritten(static_cast<int>(timeout)))
        return FALSE;
    QByteArray answer;
    std::int64_t value = 0;
    while (
        !instance::ReadAnswer(answer.constData(), static_cast<std::size_t>(answer.size()), value)) {
        if (!socket.waitForReadyRead(static_cast<int>(timeout)))
            return FALSE;
        answer.append(socket.readAll());
    }
    if (result)
        *result = static_cast<LRESULT>(value);
    return TRUE;
}
