// Where the merged version puts its NEW_VER conditionals. Each coloured
// block is wrapped as a whole, and a block is widened over the black lines
// around it (they are then written in both branches) until each branch is
// whole to a compiler: every conditional directive of the text that a
// branch holds has its partners ({$IF...}, {$ELSE...}, {$ENDIF}/{$IFEND}) in
// the same branch, and no comment runs into or out of the block. Otherwise
// the NEW_VER directives would pair with the text's own. Comments are read
// both ways a compiler may read them: flat, where a comment ends at its
// first closer (Delphi, and Free Pascal's Delphi and TP modes), and nested,
// where "{" inside a brace comment and "(*" inside a parenthesis-star
// comment open a further level (Free Pascal's default and objfpc modes). A
// directive goes only where both readings are outside every comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "windowlogic/MergeEditLogic.h"
#include "windowlogic/MergeSources.h"

// Lines [First, End) of the document, wrapped in one conditional.
struct TMergeBlock {
  int32_t First = 0;
  int32_t End = 0;
  // Grown beyond one coloured run: written as {$IFNDEF NEW_VER}, the old
  // branch (the lines that are not blue), {$ELSE}, the new branch (the
  // lines that are not red), {$ENDIF}.
  bool Widened = false;
  bool operator==(const TMergeBlock&) const = default;
};

// The blocks of a document of Lines with their States (mlsOther counts as
// black), in order. A coloured run is one block, or two where its colour
// turns a second time (one conditional takes one {$ELSE}). Directives that
// have no partner anywhere in their version are left as they are: no
// widening could pair them.
std::vector<TMergeBlock> MergeBlocks(const std::vector<TMergeLineState>& states,
                                     const std::vector<std::string_view>& lines);

// Adds the lines to Version with their blocks wrapped: a block that was not
// widened gets {$IFNDEF NEW_VER} before it when it starts red and
// {$IFDEF NEW_VER} when it starts blue, {$ELSE} where its colour turns and
// {$ENDIF} after it.
void MergedBody(const std::vector<TMergeLineState>& states, const std::vector<std::string_view>& lines,
                TVersionWriter& version);
