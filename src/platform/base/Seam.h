#pragma once

// A seam for a service that reaches outside the process (the program's own
// path, the clock, screen metrics, ports, program start, drives, ...).
//
// A service is an interface class with a static `Real()` that gives the real
// implementation. Callers use Seam<I>::Get(); a test replaces the service for
// its own duration with a ScopedOverride<I>.
template <class Service>
class Seam {
 public:
  static Service& Get() { return current_ != nullptr ? *current_ : Service::Real(); }

  static Service* Exchange(Service* next) {
    Service* previous = current_;
    current_ = next;
    return previous;
  }

 private:
  static inline Service* current_ = nullptr;
};

template <class Service>
class ScopedOverride {
 public:
  explicit ScopedOverride(Service& replacement) : previous_(Seam<Service>::Exchange(&replacement)) {}
  ~ScopedOverride() { Seam<Service>::Exchange(previous_); }
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

 private:
  Service* previous_;
};
