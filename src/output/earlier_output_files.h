#pragma once
// The files the earlier outputs of one press of the print button wrote
// (the sections of a text list with job end marks, each an output of its
// own): a later output of the same press must not overwrite them, and the
// message at the end names them too. Empty outside such a press.
#include "platform/file_name_list.h"

namespace lx {

TFileNameList &EarlierOutputFiles();

} // namespace lx
