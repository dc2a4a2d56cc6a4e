#include "engine/QoFormatRow.h"

namespace {

// Extensions that say nothing of the content: what tools name a file of unknown type, often
// keeping the name's real extension in front ("TITLE.HGR.BIN").
constexpr TQoExtensions kGenericExtensions = ".bin .dat .raw";

}  // namespace

uint8_t QoExtensionFlags(const TQoLoadSource& source, const TQoExtensions& extensions) {
  const uint8_t own = extensions.Has(source.Extension) ? kQoDetectExtension : 0;
  if (!kGenericExtensions.Has(source.Extension)) return own;
  const std::string& inner = source.InnerExtension;
  if (kGenericExtensions.Has(inner) || !extensions.Has(inner)) return own;
  return kQoDetectExtension | kQoDetectInnerExtension;
}

uint8_t QoDetect(const TQoLoadSource& source, const TQoDetectRule& rule) {
  const std::size_t size = source.Size > 0 ? static_cast<std::size_t>(source.Size) : 0;
  if (rule.Size != 0 && size != rule.Size) return 0;
  if (size < rule.MinSize) return 0;
  if (rule.MaxSize != 0 && size > rule.MaxSize) return 0;
  const bool signature = !rule.Signature.empty();
  if (signature && !source.Bytes().Matches(rule.SignatureOffset, rule.Signature)) return 0;
  const uint8_t named = QoExtensionFlags(source, rule.Extensions);
  if (rule.ExtensionOnly && !named) return 0;
  uint8_t flags = rule.SizeFlag ? kQoDetectSize : 0;
  if (signature || rule.Signed) flags |= kQoDetectSignature;
  return flags | named;
}
