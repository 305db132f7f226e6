// Placeholder until the shared state lands.
