#pragma once

#include <QObject>

#include <cstdint>

// A stopwatch that knows runs, pauses, a running total and an average. Times
// are day fractions (1.0 is 24 hours) read from the monotonic clock, so a
// change of the clock, the time zone or daylight saving while a run goes on
// neither adds nor loses time.
//
// Idle -> Start -> running -> Pause -> paused -> Resume -> running; Stop ends
// a running or paused run and adds it to the total, Reset abandons it. Any
// other call leaves everything as it is.
class TChrono final : public QObject {
  Q_OBJECT

 public:
  explicit TChrono(QObject* owner = nullptr);

  void Start();
  void Stop();
  void Reset();
  void Pause();
  void Resume();

  // Elapsed in whole milliseconds, halves to the even neighbour.
  int32_t ElapsedMilliseconds() const;

  double Elapsed() const { return elapsed_; }
  double Total() const { return total_; }
  double Average() const { return average_; }
  int16_t Count() const { return count_; }
  bool Paused() const { return paused_; }
  bool Running() const { return running_; }

  // Days to whole milliseconds, halves to the even neighbour; beyond the
  // 32-bit range the count stays at its limit.
  static int32_t DaysToMilliseconds(double days);

 private:
  static double Now();

  double startTime_ = 0.0;
  double stopTime_ = 0.0;
  double elapsed_ = 0.0;
  double accumulated_ = 0.0;
  double average_ = 0.0;
  double total_ = 0.0;
  int16_t count_ = 0;
  bool paused_ = false;
  bool running_ = false;
};
