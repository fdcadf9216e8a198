#pragma once

// What the clock discipline did to the PC clock since it last set it: the
// slews asked for and the frequency corrections in force over the time. The
// offset found at the next setting, less these, is what the clock ran off by
// itself, so its own rate error can be told from two settings however the
// loop steered in between. Plain arithmetic on PC times (seconds).
class CorrectionTally {
 public:
  // The clock was set at `time`, with `ppm` in force.
  void Start(double time, double ppm) {
    started_ = true;
    start_ = at_ = time;
    ppm_ = ppm;
    slewed_ = frequencyGain_ = 0;
  }
  void Stop() { started_ = false; }
  bool Started() const { return started_; }
  double Since(double time) const { return time - start_; }

  // From `time` on, `ppm` is in force.
  void Frequency(double time, double ppm) {
    if (started_ && time > at_) frequencyGain_ += (time - at_) * ppm_ * 1e-6;
    at_ = time;
    ppm_ = ppm;
  }
  // A slew of `seconds` was asked for (the clock gains it).
  void Slewed(double seconds) { slewed_ += seconds; }

  // The clock's own rate error (s/s, positive: fast) for `offset` (PC minus
  // source) found at `time`.
  double OwnRate(double time, double offset) const {
    const double gain = frequencyGain_ + (time > at_ ? (time - at_) * ppm_ * 1e-6 : 0);
    return (offset - slewed_ - gain) / (time - start_);
  }

 private:
  bool started_ = false;
  double start_ = 0, at_ = 0, ppm_ = 0;
  double slewed_ = 0, frequencyGain_ = 0;
};
