// The rules that decide what changed between the old and the new model of
// one source file: how the records of two lists are paired, and when and how
// a pair counts as changed. The difference report and the difference tree
// both read them here, so that the two cannot drift apart
// (scripts/check-tree-report.sh checks that they agree on real sources).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/PasSrc.h"

// What happened to a declaration, or to a part of one.
enum class TChange : uint8_t { chNone, chDeleted, chAdded, chChanged };

// The three passes over two sorted lists, one after the other, each in name
// order: Deleted for every record of the old list whose name the new list
// lacks, Changed for every pair of records with equal names (whether or not
// they differ; the rules below decide), Added for every record of the new
// list whose name the old list lacks.
template <class T, class TDeleted, class TPair, class TAdded>
void ComparePasses(const TAid<T>& oldList, const TAid<T>& newList, TDeleted deleted, TPair pair,
                   TAdded added) {
  // A walk per pass: walking again costs less than holding the pairs of a
  // list of millions of names.
  MergeIds(oldList, newList, [&](const T& o) { deleted(o); }, [](const T&, const T&) {}, [](const T&) {});
  MergeIds(oldList, newList, [](const T&) {}, [&](const T& o, const T& n) { pair(o, n); }, [](const T&) {});
  MergeIds(oldList, newList, [](const T&) {}, [](const T&, const T&) {}, [&](const T& n) { added(n); });
}

// Types, fields and properties: changed when their token checksums differ
// (a field's is that of its type). Layout, comments and letter case never
// count.
bool DeclarationChanged(const TidName& oldRec, const TidName& newRec);

// Variables and constants: their definition (the type) changed, or else only
// their (initial) value.
enum class TVarChange : uint8_t { vcNone, vcDefinition, vcValue };
TVarChange VarChange(const TidVar& oldVar, const TidVar& newVar);

// Routines and methods: the heading, and the body.
struct TRoutineChange {
  bool Heading = false;  // the headings' checksums differ
  // The body: changed when both have one and their checksums differ, added
  // or deleted when only one side has one. The tree shows this.
  TChange Body = TChange::chNone;
  // The body as the report counts it: a routine without a body counts as a
  // body of checksum 0, so a body of checksum 0 on one side alone is no
  // change there, while the tree shows it added or deleted.
  bool BodyChecksumDiffers = false;
};
TRoutineChange RoutineChange(const TidProc& oldProc, const TidProc& newProc);

// Classes: their ancestors, compared without regard to ASCII letter case
// (white space counts). A class changed only in its kind, its checksum or
// its lines is no change; its members decide the rest.
bool HeritageChanged(const TidClass& oldClass, const TidClass& newClass);

// The initialization and finalization parts: changed when their checksums
// differ; a part of checksum 0 is absent, so the other side's was added or
// deleted.
TChange PartChange(const TidName& oldPart, const TidName& newPart);

// A change that no declaration shows (a uses clause, or text after the point
// where a parse stopped): nothing else was found and the checksums of the
// whole texts differ.
bool UnknownSourceChange(const TPasSrc& oldSrc, const TPasSrc& newSrc, bool anythingElseFound);
