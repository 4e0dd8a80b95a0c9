#pragma once

struct FacebookUser;
namespace AE {
class ISceneNode;
}

// Puts a copy of a social user's picture on a sprite node, stretched to the
// size the node shows now, so the layout's placeholder decides how large a
// photo appears. The picture is read under the user's lock (the photo worker
// may be replacing it). False, and the node unchanged, when the node is not a
// sprite node or the user has no picture yet.
bool showUserPhoto(AE::ISceneNode* node, FacebookUser* user);
