#pragma once
// The sound tables of the content tree: their XML forms under resource/ are the sources, and the
// builder writes each one's binary form beside it under nativePC/ (the XML stays in resource/):
//   <path>.spc.xml  sound package        -> nativePC/<path>.spc
//   <path>.srd.xml  random table         -> nativePC/<path>.srd
//   <path>.scs.xml  distance curve set   -> nativePC/<path>.scs
//   <path>.sds.xml  directional set      -> nativePC/<path>.sds
//   <path>.srq.xml  request table        -> nativePC/<path>.srq
//   <path>.stq.xml  stream request table -> nativePC/<path>.stq
// Curve files (*.scv.xml, *.sdc.xml) and speaker sets (*.sss.xml) are only read by these, so
// they are copied. Each table is loaded through the resource system from the tree being built,
// so every file it names (sound sources, music, packages, curves) must be built first; a name
// that does not load is an error, never a silent "none". The tables convert in the order above,
// so request tables find their packages and random tables.
#include <memory>
#include <string>
#include <vector>

#include "foundation/types.h"

class sResource;

// The position of the table kind a relative content path is in the order above; -1 for none.
int soundTableOrder(const std::string& relative);

class SoundTableBuilder {
public:
    // Over the data tree being built at `dataRoot`.
    explicit SoundTableBuilder(const std::string& dataRoot);
    ~SoundTableBuilder();

    // Converts the table whose XML is at `relative` (under "resource/") of the tree; the binary
    // form and where it goes in the tree. False with the reason.
    bool build(const std::string& relative, std::vector<u8>& out, std::string& outputRelative, std::string& error);

private:
    std::string mDataRoot;
    std::unique_ptr<sResource> mResources;
};
