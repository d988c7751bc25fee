#pragma once
// A TlsChannel as Boost.Asio's composed operations (async_read, async_read_until,
// async_write) expect a stream: async_read_some / async_write_some over buffer sequences
// and the socket's executor. Each call moves the first non-empty buffer of the sequence,
// as a stream may move fewer bytes than asked for.

#include "net/TlsChannel.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <type_traits>
#include <utility>

namespace net {

class TlsStream {
 public:
  using executor_type = boost::asio::ip::tcp::socket::executor_type;

  TlsStream(std::unique_ptr<TlsChannel> channel, executor_type executor)
      : m_channel(std::move(channel)), m_executor(std::move(executor)) {}

  executor_type get_executor() const { return m_executor; }
  TlsChannel& channel() const { return *m_channel; }

  template <class MutableBuffers, class Handler>
  void async_read_some(const MutableBuffers& buffers, Handler&& handler) {
    m_channel->asyncReadSome(firstBuffer<boost::asio::mutable_buffer>(buffers),
                             transferCompletion(std::forward<Handler>(handler)));
  }

  template <class ConstBuffers, class Handler>
  void async_write_some(const ConstBuffers& buffers, Handler&& handler) {
    m_channel->asyncWriteSome(firstBuffer<boost::asio::const_buffer>(buffers),
                              transferCompletion(std::forward<Handler>(handler)));
  }

 private:
  template <class Buffer, class Buffers>
  static Buffer firstBuffer(const Buffers& buffers) {
    const auto end = boost::asio::buffer_sequence_end(buffers);
    for (auto it = boost::asio::buffer_sequence_begin(buffers); it != end; ++it)
      if (Buffer(*it).size() != 0) return Buffer(*it);
    return Buffer();
  }

  // The composed operations may be move-only; the channel's completion is copyable.
  template <class Handler>
  static TlsChannel::TransferCompletion transferCompletion(Handler&& handler) {
    auto shared = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
    return [shared](const TlsChannel::ErrorCode& error, std::size_t length) { (*shared)(error, length); };
  }

  std::unique_ptr<TlsChannel> m_channel;
  executor_type m_executor;
};

}  // namespace net
