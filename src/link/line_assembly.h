#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "common/receiver_kinds.h"
#include "link/sentence_buffer.h"

// Turns the received bytes into complete records: text sentences ('$' or '='
// lines, passed with their line end) and, for the kinds that send them (their
// table entry), the text lines decoded from Jupiter and CCA-370H binary
// frames ("#1000,", "#1108,", "#<id>,dummy,").
//
// Every byte is looked at on its own, whatever else shares its receive pass:
// - a text line runs from its first byte to its line feed; only one that
//   begins with '$' or '=' is passed, and a '$' after other text begins a
//   new line;
// - a byte of 0x80 or above ends the line it falls in, which is dropped; it
//   may open a frame of the receiver's kind (FF 81, C0, C6);
// - for a kind without frames of its own, a u-blox UBX packet (B5 62, class,
//   id, 16-bit little-endian payload length, payload, two checksum bytes) and
//   an RTCM3 packet (D3, 6 zero bits and a 10-bit length, payload, three CRC
//   bytes) are passed over whole by their length, so bytes of their payload
//   ('$', line feeds) never reach the text.
class LineAssembler {
 public:
  static constexpr size_t kLineCapacity = 1024;
  // A UBX header that announces a longer payload is taken for noise (the
  // largest messages a receiver sends unasked stay well below it).
  static constexpr size_t kUbxMaxPayload = 8192;

  // A complete record, and the position of its first byte in the stream
  // (bytes taken since the connect, see Position).
  struct Record {
    std::string_view text;
    uint64_t firstByte = 0;
  };
  using RecordSink = std::function<void(std::string_view record)>;
  using PlacedRecordSink = std::function<void(const Record& record)>;

  // The kind decides which frames are assembled (its table entry).
  explicit LineAssembler(ReceiverKind kind = kJupiter);

  // Empty line, no frame or packet under way, position 0: the state at connect.
  void Reset();

  // One receive pass (normally at most 1024 bytes). Appends each complete
  // record to `out`; a record that does not fit there is dropped whole. A
  // line longer than kLineCapacity is dropped, and only it.
  void ChunkReady(const uint8_t* data, size_t size, SentenceBuffer& out);
  // The same, handing each complete record to `emit`.
  void ChunkReady(const uint8_t* data, size_t size, const RecordSink& emit);
  // The same, with where each record began.
  void ChunkReady(const uint8_t* data, size_t size, const PlacedRecordSink& emit);

  // Bytes taken since the connect.
  uint64_t Position() const { return position_; }
  // Where the record still being assembled began; none when no line, frame
  // or frame start is under way.
  std::optional<uint64_t> PendingStart() const;

  bool BinaryMode() const { return state_ == State::kFrame; }
  size_t LineLength() const { return lineLength_; }

 private:
  enum class State {
    kText,      // a text line (or nothing) under way
    kLead,      // the line holds a lead byte and what followed of its header
    kFrame,     // a Jupiter or CCA-370H frame under way
    kSkip,      // passing over the rest of a foreign packet
  };

  // One byte at stream position `at`.
  void Take(uint8_t byte, uint64_t at, const PlacedRecordSink& emit);
  void TakeTopBitByte(uint8_t byte, uint64_t at);
  // A byte after a lead byte; false when the two open nothing.
  bool ContinueLead(uint8_t byte, uint64_t at, const PlacedRecordSink& emit);
  // Decodes the frame in the line once it is complete.
  void TakeFrame(const PlacedRecordSink& emit);
  void TakeJupiterFrame(const PlacedRecordSink& emit);
  // Drops a frame start that failed its header check and looks again at the
  // bytes after its sync word, where the true sync word may lie.
  void DropFalseFrameStart(const PlacedRecordSink& emit);
  void EmitLine(const PlacedRecordSink& emit, std::string_view text);
  void StartLine();
  void Append(uint8_t byte, uint64_t at);

  const ReceiverKindTraits* traits_;
  // No frames of its own: foreign packets are passed over.
  bool skipsPackets_;
  std::array<uint8_t, kLineCapacity> line_{};
  size_t lineLength_ = 0;
  uint64_t lineStart_ = 0;  // position of line_[0]
  // The line ran past the capacity; its remaining bytes are passed over.
  bool overLong_ = false;
  State state_ = State::kText;
  uint64_t skipLeft_ = 0;
  uint64_t position_ = 0;
};
