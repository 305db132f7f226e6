#include "promotion/ClassDownloader.h"

// Stand-in: keeps its list name and does nothing else yet.
ClassDownloader::ClassDownloader(const std::string& listName) : ListName(listName) {}
