// The artwork library holds only the compiled resources (qt_add_resources);
// a static library needs one source of its own.
namespace kdartwork {
int Version() { return 1; }
}  // namespace kdartwork
