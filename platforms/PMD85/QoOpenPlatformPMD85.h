#pragma once
// The engines of the PMD 85 module: the 16384-byte screen dump read through each of the
// machine's ways of colouring the attribute bits. The file says nothing of the monitor
// it was made for; its extension does (".85a" to ".85f", ".85h").

#include "color/QoPaletteTypes.h"
#include "engine/QoFormatRow.h"

struct TQoPMD85Format : TQoRowFacts {
  TQoPaletteType PaletteType;
};

// 256 rows of 64 bytes, 48 of them visible: six pixels a byte from bit 0 (leftmost) to
// bit 5, bits 6 and 7 the attribute of the six.
class TQoPMD85Engine : public TQoSourceEngine {
  QO_ROW_FAMILY(TQoPMD85Engine, TQoPMD85Format);
  static constexpr TQoToldBy ToldBy = tbSize;
};

// clang-format off
QO_ROW_ENGINE(TQoPMD85AEngine, TQoPMD85Engine, TQoPMD85Format, "PMD 85 screen (standard)", ".85a", ptPMD85A);
QO_ROW_ENGINE(TQoPMD85BEngine, TQoPMD85Engine, TQoPMD85Format, "PMD 85 screen (grey, PMD 85-3)", ".85b", ptPMD85B);
QO_ROW_ENGINE(TQoPMD85CEngine, TQoPMD85Engine, TQoPMD85Format, "PMD 85 screen (grey, Didaktik Alfa)", ".85c", ptPMD85C);
QO_ROW_ENGINE(TQoPMD85DEngine, TQoPMD85Engine, TQoPMD85Format, "PMD 85 screen (RGB colour, PMD 85-1/2/2A)", ".85d", ptPMD85D);
QO_ROW_ENGINE(TQoPMD85EEngine, TQoPMD85Engine, TQoPMD85Format, "PMD 85 screen (RGB colour, PMD 85-3)", ".85e", ptPMD85E);
QO_ROW_ENGINE(TQoPMD85FEngine, TQoPMD85Engine, TQoPMD85Format, "PMD 85 screen (TV colour, PMD 85-3)", ".85f", ptPMD85F);
// The colour expansion: the attributes of two neighbouring lines choose one of 8 colours.
QO_ROW_ENGINE(TQoPMD85HEngine, TQoPMD85Engine, TQoPMD85Format, "PMD 85 screen (ColorAce)", ".85h", ptPMD85H);
// clang-format on

void RegisterPMD85Engines(TQoEngineRegistry& registry);
