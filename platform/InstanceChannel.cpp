#include "platform/InstanceChannel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <mutex>
#include <system_error>

namespace platform {

namespace {

// A message is one short word; anything longer is not ours.
constexpr int kMaxMessageBytes = 256;
// Connections served at the same time; more are closed at once.
constexpr int kMaxOpenConnections = 16;

std::mutex g_folderMutex;
std::filesystem::path g_folder;

QString toQString(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

std::filesystem::path preparedFolder() {
  auto folder = instanceFolder();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  }
  return folder;
}

}  // namespace

std::filesystem::path instanceFolder() {
  {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    if (!g_folder.empty()) return g_folder;
  }
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
}

void setInstanceFolder(const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_folder = folder;
}

struct InstanceChannel::State {
  std::string name;
  std::filesystem::path folder;
  std::unique_ptr<QLockFile> lock;
  bool first = false;
  std::unique_ptr<QLocalServer> server;
  Handler handler;
  int openConnections = 0;

  void accept();
  void serve(QLocalSocket* socket);
  void answer(const QPointer<QLocalSocket>& socket, const std::string& message);
};

void InstanceChannel::State::accept() {
  while (QLocalSocket* socket = server->nextPendingConnection()) {
    if (openConnections >= kMaxOpenConnections) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++openConnections;
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
      --openConnections;
      socket->deleteLater();
    });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { serve(socket); });
    if (socket->bytesAvailable() > 0) serve(socket);
  }
}

void InstanceChannel::State::serve(QLocalSocket* socket) {
  QPointer<QLocalSocket> guard(socket);
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kMaxMessageBytes) socket->abort();
    return;
  }
  const QByteArray line = socket->readLine(kMaxMessageBytes + 1).trimmed();
  // One message per connection: later bytes are not read.
  QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
  // The handler runs from the event loop, not inside this socket's own signal: it may run
  // a nested event loop (a stop that waits for its workers).
  QMetaObject::invokeMethod(
      socket, [this, guard, message = line.toStdString()] { answer(guard, message); }, Qt::QueuedConnection);
}

void InstanceChannel::State::answer(const QPointer<QLocalSocket>& socket, const std::string& message) {
  const std::string reply = handler ? handler(message) : std::string();
  // The handler may have run a nested event loop in which the peer went away.
  if (!socket || socket->state() != QLocalSocket::ConnectedState) return;
  if (!reply.empty()) {
    socket->write(QByteArray::fromStdString(reply + "\n"));
    socket->waitForBytesWritten(1000);
  }
  if (socket) socket->disconnectFromServer();
}

InstanceChannel::InstanceChannel(std::string name) : m_state(std::make_unique<State>()) {
  m_state->name = std::move(name);
  m_state->folder = preparedFolder();
  if (m_state->folder.empty()) return;
  m_state->lock = std::make_unique<QLockFile>(toQString(m_state->folder / (m_state->name + ".lock")));
  // A lock whose holder has died is taken over at once (Qt checks the holder's process);
  // with no stale time, a live holder's lock never ages out, however long it runs.
  m_state->lock->setStaleLockTime(0);
  m_state->first = m_state->lock->tryLock(0);
}

InstanceChannel::~InstanceChannel() {
  if (m_state->server) m_state->server->close();
  m_state->server.reset();
  if (m_state->lock && m_state->first) m_state->lock->unlock();
}

bool InstanceChannel::isFirst() const { return m_state->first; }

bool InstanceChannel::listen(Handler handler) {
  // Listening replaces whatever socket is at the path: only the lock holder may.
  if (!m_state->first || m_state->server) return false;
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(toQString(m_state->folder / m_state->name))) return false;
  m_state->handler = std::move(handler);
  State* state = m_state.get();
  QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [state] { state->accept(); });
  m_state->server = std::move(server);
  return true;
}

InstanceSendResult InstanceChannel::send(const std::string& name, const std::string& message, bool waitForAnswer,
                                         std::string* answer, std::chrono::milliseconds answerLimit) {
  const auto folder = instanceFolder();
  if (folder.empty()) return InstanceSendResult::NoListener;
  QLocalSocket socket;
  socket.connectToServer(toQString(folder / name));
  if (!socket.waitForConnected(5000)) return InstanceSendResult::NoListener;
  socket.write(QByteArray::fromStdString(message + "\n"));
  // A message written just before the process ends would be lost unless flushed.
  if (!socket.waitForBytesWritten(5000)) return InstanceSendResult::NoListener;
  if (!waitForAnswer) {
    socket.disconnectFromServer();
    return InstanceSendResult::Sent;
  }
  QByteArray received;
  QElapsedTimer waited;
  waited.start();
  while (socket.state() == QLocalSocket::ConnectedState && !received.contains('\n') &&
         received.size() <= kMaxMessageBytes && !waited.hasExpired(answerLimit.count())) {
    const qint64 left = std::max<qint64>(1, answerLimit.count() - waited.elapsed());
    if (!socket.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 1000)))) {
      if (socket.state() != QLocalSocket::ConnectedState) break;
      continue;  // nothing yet: wait on within the limit
    }
    received += socket.readAll();
  }
  received += socket.readAll();
  const int lineEnd = received.indexOf('\n');
  if (lineEnd < 0) return InstanceSendResult::NoAnswer;
  if (answer) *answer = received.left(lineEnd).toStdString();
  return InstanceSendResult::Answered;
}

}  // namespace platform
