#pragma once

namespace ZK {

// The engine service that owns every particle effect. So far it only
// registers the particle classes with the object factory, which must exist.
class ParticleSystem
{
public:
    // Registers the four emitter shapes and the seven affectors under their
    // class names, so that effect files can name them.
    static void registerFactories();
};

} // namespace ZK
