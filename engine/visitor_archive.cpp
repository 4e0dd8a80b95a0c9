/*
 * Gives IArchiveVisitor's visit overloads empty bodies, so a visitor overrides just the value
 * types it wants. An emitter, affector or curve that lands in one of these defaults is skipped
 * with its members, since descending is left to an override that serializes the object.
 */
#include "visitor_archive.h"

namespace ZK {

void IArchiveVisitor::visit(VisitorArchive&, nvp<TimedValueInterval<Color>>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<ValueRange<Vector2>>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<ParticleFX>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<TimedValueInterval<float>>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<ParticleAffector>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<ParticleEmitter>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<bool>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<Color>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<Rect>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<Vector2>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<std::string>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<float>) {}
void IArchiveVisitor::visit(VisitorArchive&, nvp<int>) {}

} // namespace ZK
