#include "animationeditor/moviecamera.h"

namespace AE {

MovieCamera::MovieCamera()
{
    mParallax = false;
}

void MovieCamera::setActive()
{
    if (mParent != nullptr)
        mParent->setActiveCamera(this);
}

} // namespace AE
