#include "platform/qt/status_socket.h"

#include <unistd.h>

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cstdlib>

#include "platform/linux/socket_ownership.h"

namespace {

// A client that says nothing is dropped after this long.
constexpr int kRequestWaitMs = 2000;

}  // namespace

std::string StatusSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(runtime) + "/quor-status";
  return "/tmp/quor-status-" + std::to_string(getuid());
}

StatusSocketServer::StatusSocketServer(Answer answer, QObject* parent)
    : QObject(parent), answer_(std::move(answer)), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &StatusSocketServer::OnConnection);
}

StatusSocketServer::~StatusSocketServer() { server_->close(); }

bool StatusSocketServer::Listen(const std::string& path, std::string& reason) {
  // A socket of another user's there (one made first in /tmp, say) is not
  // this program's to take over.
  if (!SocketPathIsOwn(path, true, reason)) return false;
  const QString name = QString::fromStdString(path);
  QLocalServer::removeServer(name);
  if (server_->listen(name)) return true;
  reason = server_->errorString().toStdString();
  return false;
}

void StatusSocketServer::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kRequestWaitMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      // Only the first line counts: what is there of it is looked at, not
      // taken, until it is whole.
      const QByteArray received = socket->peek(static_cast<qint64>(kMaxStatusRequest));
      const StatusRequestRead read =
          ReadStatusRequest(std::string_view(received.constData(), static_cast<size_t>(received.size())));
      if (read.action == StatusRequestRead::Action::kWait) return;
      if (read.action == StatusRequestRead::Action::kAnswer) {
        socket->write(QByteArray::fromStdString(answer_(read.request)));
      }
      socket->disconnectFromServer();
    });
  }
}

bool QueryStatus(const std::string& path, const StatusRequest& request, int timeoutMs,
                 std::string& answer, std::string& reason) {
  if (!QFileInfo::exists(QString::fromStdString(path))) {
    reason = "no socket there";
    return false;
  }
  // Only the user's own Quor is asked: another user may have made the
  // socket first, to be taken for it.
  std::string whose;
  if (!SocketPathIsOwn(path, false, whose)) {
    reason = "not asked: " + whose;
    return false;
  }
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path));
  if (!socket.waitForConnected(timeoutMs)) {
    reason = socket.errorString().toStdString();
    return false;
  }
  if (!SocketPeerIsOwn(static_cast<int>(socket.socketDescriptor()), whose)) {
    reason = "not read: " + whose;
    return false;
  }
  socket.write(QByteArray::fromStdString(StatusRequestLine(request) + "\n"));
  socket.flush();
  QByteArray received;
  while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(timeoutMs)) {
    received += socket.readAll();
  }
  received += socket.readAll();
  if (received.isEmpty()) {
    reason = "no answer";
    return false;
  }
  answer = received.toStdString();
  return true;
}
