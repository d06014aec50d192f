#pragma once
// What a window frame would show, as one number: when it equals the last drawn frame's, drawing the
// frame again cannot change the picture, so the front end skips it (a static menu then costs next
// to nothing).
#include <cstddef>

namespace qb::platform {
class Device;
}

namespace qb::app {

// Hashes everything the scene renderer reads: the orientation and screen, the main camera, every
// enabled mesh, sprite and 3D text (world matrix, colours, material, picture), the UI's draw list
// (rects, colours, texts, pictures, fill amounts), the advert banner and the count of shares (the
// front end redraws every frame while a share notice fades). While a text field has the focus (its
// caret blinks) the number changes ten times a second.
size_t frame_signature(const platform::Device& device);

}  // namespace qb::app
