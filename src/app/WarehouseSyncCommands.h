#pragma once

namespace pennant {

// Installs the statistics data warehouse synchronisation as the uploader
// window's Synchronise action of warehouse profiles.
void InstallWarehouseSynchronisation();

} // namespace pennant
