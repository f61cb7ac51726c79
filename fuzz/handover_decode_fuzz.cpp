// The hand-over decoder reads whatever another local process writes to the socket:
// any bytes give either nothing or valid UTF-8 fields, and what it decodes encodes back to itself.
#include <cstdint>
#include <span>

#include "framework/components/handover_message.h"
#include "fuzz_check.h"

using fw::handover::decode_text;
using fw::handover::encode_text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto message = decode_text(std::span<const uint8_t>(data, size));
  if (!message) return 0;
  FUZZ_CHECK(!message->arguments_dropped);
  FUZZ_CHECK(is_utf8(message->cwd));
  for (const auto& arg : message->args) FUZZ_CHECK(is_utf8(arg));
  // A decoded message is a fixed point: encoding and decoding it again changes nothing.
  const std::string again = encode_text(message->cwd, message->args);
  const auto twice =
      decode_text(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(again.data()), again.size()));
  FUZZ_CHECK(twice.has_value());
  FUZZ_CHECK(twice->cwd == message->cwd);
  FUZZ_CHECK(twice->args == message->args);
  // The socket frame states the text's length exactly.
  const std::vector<uint8_t> framed = fw::handover::frame(fw::handover::kCopyDataId, again);
  FUZZ_CHECK(framed.size() == 8 + again.size());
  return 0;
}
