// The model's parse operation: an empty text, the caller's symbols, and the
// sorted model it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/PasSrc.h"

namespace {

TEST(PasSrcParse, EmptyTextGivesAnEmptyModelWithTheEmptyChecksum) {
  TPasSrc model;
  model.Parse(nullptr, 0, nullptr);
  EXPECT_TRUE(model.Sorted);
  EXPECT_TRUE(model.Name.empty());
  EXPECT_EQ(static_cast<uint32_t>(model.Crc), 0xFFFFFFFFu);
  EXPECT_TRUE(model.Types.empty() && model.Classes.empty() && model.Routines.empty() &&
              model.Consts.empty() && model.Vars.empty());
  for (const TidName* part : {&model.Initialization, &model.Finalization}) {
    EXPECT_EQ(part->StartLine, -1);
    EXPECT_EQ(part->EndLine, -1);
    EXPECT_EQ(part->Crc, 0);
  }
}

TEST(PasSrcParse, SymbolsDecideConditionalPartsAndStayTheCallers) {
  const std::string text =
      "unit U; interface implementation {$UNDEF X} {$DEFINE Y}\n"
      "{$IFDEF Y} initialization A; {$ENDIF} end.";
  const std::vector<std::string> symbols = {"X"};
  TPasSrc with;
  with.Parse(text.data(), static_cast<int32_t>(text.size()), &symbols);
  EXPECT_EQ(symbols, std::vector<std::string>{"X"});
  EXPECT_EQ(with.Initialization.StartLine, 2);

  const std::string gated = "unit U; interface implementation {$IFDEF Z} initialization A; {$ENDIF} end.";
  const std::vector<std::string> z = {"z"};
  TPasSrc on, off;
  on.Parse(gated.data(), static_cast<int32_t>(gated.size()), &z);
  off.Parse(gated.data(), static_cast<int32_t>(gated.size()), nullptr);
  EXPECT_EQ(on.Initialization.StartLine, 1);
  EXPECT_EQ(off.Initialization.StartLine, -1);
  EXPECT_NE(on.Crc, off.Crc);
  EXPECT_EQ(on.Name, off.Name);
}

}  // namespace
