// Fuzzes the reading of the state file of the remembered set-up (CSetupMemory::Parse).
//
// Input: the file's bytes.
//
// Checked: a text that is not used leaves the set-up as it was and names a reason; a
// text that is used gives items within their ranges (a colour of the cycle, a zero in
// (-90, 90]), and written back (CSetupMemory::Format) reads as the very same set-up, but
// for a camera name that cannot stand in the file, which is left out.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/CSetupMemory.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool SameButCamera(const CGaugeSetup& a, const CGaugeSetup& b) {
    return a.pivotX == b.pivotX && a.pivotY == b.pivotY && a.colourStep == b.colourStep && a.zeroSet == b.zeroSet &&
           a.zero == b.zero && a.fanMirrored == b.fanMirrored && a.pictureTurned == b.pictureTurned &&
           a.pictureStretched == b.pictureStretched;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CGaugeSetup before;
    before.pivotX = 17;
    before.camera = "before";
    CGaugeSetup read = before;
    std::string why;
    if (!CSetupMemory::Parse(text, &read, &why)) {
        Check(!why.empty());
        Check(SameButCamera(read, before) && read.camera == before.camera);
        return 0;
    }
    Check(read.colourStep < 3);
    Check(!read.zeroSet || (std::isfinite(read.zero) && read.zero > -90.0 && read.zero <= 90.0));
    Check(read.zeroSet || read.zero == 0.0);

    CGaugeSetup again;
    again.camera = "left over";
    Check(CSetupMemory::Parse(CSetupMemory::Format(read), &again, &why));
    Check(SameButCamera(again, read));
    Check(again.camera == read.camera || again.camera.empty());
    return 0;
}
