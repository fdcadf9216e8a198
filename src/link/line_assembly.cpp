#include "link/line_assembly.h"

#include <cstring>
#include <string>

#include "link/cca_frame.h"
#include "link/jupiter_frame.h"

namespace {

constexpr uint8_t kUbxSync0 = 0xB5;
constexpr uint8_t kUbxSync1 = 0x62;
constexpr size_t kUbxHeaderSize = 6;  // sync, class, id, length
constexpr size_t kUbxChecksumSize = 2;
constexpr uint8_t kRtcm3Preamble = 0xD3;
constexpr size_t kRtcm3HeaderSize = 3;  // preamble, 6 zero bits and the 10-bit length
constexpr size_t kRtcm3CrcSize = 3;

bool IsSentenceStart(uint8_t byte) { return byte == '$' || byte == '='; }

}  // namespace

LineAssembler::LineAssembler(ReceiverKind kind)
    : traits_(&TraitsOf(kind)), skipsPackets_(!traits_->jupiterFrames && !traits_->ccaFrames) {}

void LineAssembler::Reset() {
  StartLine();
  skipLeft_ = 0;
  position_ = 0;
}

std::optional<uint64_t> LineAssembler::PendingStart() const {
  if (lineLength_ == 0 || overLong_) return std::nullopt;
  return lineStart_;
}

void LineAssembler::ChunkReady(const uint8_t* data, size_t size, SentenceBuffer& out) {
  ChunkReady(data, size, PlacedRecordSink([&out](const Record& r) { out.Append(r.text); }));
}

void LineAssembler::ChunkReady(const uint8_t* data, size_t size, const RecordSink& emit) {
  ChunkReady(data, size, PlacedRecordSink([&emit](const Record& r) { emit(r.text); }));
}

void LineAssembler::ChunkReady(const uint8_t* data, size_t size, const PlacedRecordSink& emit) {
  for (size_t i = 0; i < size; ++i) Take(data[i], position_++, emit);
}

void LineAssembler::Take(uint8_t byte, uint64_t at, const PlacedRecordSink& emit) {
  switch (state_) {
    case State::kSkip:
      if (--skipLeft_ == 0) state_ = State::kText;
      return;
    case State::kFrame:
      Append(byte, at);
      if (state_ == State::kFrame) TakeFrame(emit);
      return;
    case State::kLead:
      if (ContinueLead(byte, at, emit)) return;
      StartLine();  // the lead byte opened nothing: it was noise
      break;
    case State::kText:
      break;
  }
  if (byte >= 0x80) {
    TakeTopBitByte(byte, at);
    return;
  }
  // Noise before a sentence (the tail of a packet, a line begun before the
  // connect) would cost the sentence: it is dropped where a '$' comes.
  if (byte == '$' && lineLength_ > 0 && !IsSentenceStart(line_[0])) StartLine();
  Append(byte, at);
  if (byte != '\n') return;
  if (!overLong_ && IsSentenceStart(line_[0])) {
    emit({std::string_view(reinterpret_cast<const char*>(line_.data()), lineLength_), lineStart_});
  }
  StartLine();
}

// No text line holds such a byte: the line under way is dropped. The byte
// is kept only when it may open a frame or a packet.
void LineAssembler::TakeTopBitByte(uint8_t byte, uint64_t at) {
  StartLine();
  const bool ccaLead =
      traits_->ccaFrames && (byte == kCcaTimeMarkLead || byte == kCcaPositionLead);
  const bool jupiterSync = traits_->jupiterFrames && byte == kJupiterSyncByte0;
  const bool packetLead = skipsPackets_ && (byte == kUbxSync0 || byte == kRtcm3Preamble);
  if (!ccaLead && !jupiterSync && !packetLead) return;
  Append(byte, at);
  state_ = ccaLead ? State::kFrame : State::kLead;
}

bool LineAssembler::ContinueLead(uint8_t byte, uint64_t at, const PlacedRecordSink& emit) {
  switch (line_[0]) {
    case kJupiterSyncByte0:
      if (byte != kJupiterSyncByte1) return false;
      Append(byte, at);
      state_ = State::kFrame;
      TakeFrame(emit);
      return true;
    case kUbxSync0: {
      if (lineLength_ == 1 && byte != kUbxSync1) return false;
      Append(byte, at);
      if (lineLength_ < kUbxHeaderSize) return true;
      const size_t payload = line_[4] | static_cast<size_t>(line_[5]) << 8;
      StartLine();
      if (payload <= kUbxMaxPayload) {
        skipLeft_ = payload + kUbxChecksumSize;
        state_ = State::kSkip;
      }
      return true;
    }
    case kRtcm3Preamble: {
      if (lineLength_ == 1 && (byte & 0xFC) != 0) return false;
      Append(byte, at);
      if (lineLength_ < kRtcm3HeaderSize) return true;
      const size_t payload = static_cast<size_t>(line_[1] & 0x03) << 8 | line_[2];
      StartLine();
      skipLeft_ = payload + kRtcm3CrcSize;
      state_ = State::kSkip;
      return true;
    }
    default:
      return false;
  }
}

// Called after each byte of a frame, so a frame is decoded as soon as its
// last byte is in, and the line then holds nothing more.
void LineAssembler::TakeFrame(const PlacedRecordSink& emit) {
  switch (line_[0]) {
    case kCcaTimeMarkLead:
      if (lineLength_ < kCcaTimeMarkLength) return;
      emit({CcaTimeMarkRecord(line_.data()), lineStart_});
      StartLine();
      return;
    case kCcaPositionLead:
      if (CcaPositionFrameLength(line_.data(), lineLength_) == 0) return;
      emit({CcaPositionRecord(line_.data()), lineStart_});
      StartLine();
      return;
    default:
      TakeJupiterFrame(emit);
      return;
  }
}

// A frame with a bad checksum is dropped; the bytes after it are read as
// usual.
void LineAssembler::TakeJupiterFrame(const PlacedRecordSink& emit) {
  if (lineLength_ < kJupiterHeaderSize) return;
  if (lineLength_ == kJupiterHeaderSize) {
    if (!JupiterHeaderValid(line_.data())) {
      DropFalseFrameStart(emit);
      return;
    }
    if (JupiterFrameLength(JupiterDataWordCount(line_.data())) > kLineCapacity) {
      StartLine();  // could never be assembled
      return;
    }
  }
  const size_t length = JupiterFrameLength(JupiterDataWordCount(line_.data()));
  if (lineLength_ < length) return;
  if (JupiterDataValid(line_.data(), length)) {
    emit({JupiterRecord(line_.data(), length), lineStart_});
  }
  StartLine();
}

void LineAssembler::DropFalseFrameStart(const PlacedRecordSink& emit) {
  constexpr size_t kSync = 2;
  uint8_t rest[kJupiterHeaderSize - kSync];
  std::memcpy(rest, line_.data() + kSync, sizeof rest);
  const uint64_t from = lineStart_ + kSync;
  StartLine();
  for (size_t i = 0; i < sizeof rest; ++i) Take(rest[i], from + i, emit);
}

void LineAssembler::StartLine() {
  lineLength_ = 0;
  overLong_ = false;
  state_ = State::kText;
}

// A line or frame that grows past the capacity is dropped: its bytes up to
// its end (a line end, or a byte of 0x80 or above) are passed over, and what
// follows is assembled as usual.
void LineAssembler::Append(uint8_t byte, uint64_t at) {
  if (overLong_) return;
  if (lineLength_ == 0) lineStart_ = at;
  if (lineLength_ < kLineCapacity) {
    line_[lineLength_++] = byte;
    return;
  }
  lineLength_ = 0;
  overLong_ = true;
  state_ = State::kText;
}
