/*
 * Turns an update run's outcome into orb42-flash's exit status, folds the statuses of several
 * devices or ports into one, and holds the table that says what each status means. ExitCodeOf
 * gives one device's code, and MostSerious merges it into the run's code one code at a time. The
 * help's table and the manual page's list are both written from kExitStatusSpecs, so any change to
 * a status's meaning belongs there and in the enum together.
 */
#include "cli/ExitCodes.h"

namespace flash {

// A dry run's WouldUpdate shares status 0 with Updated, so a script cannot tell them apart by the
// status alone.
ExitCode ExitCodeOf(update::Outcome outcome) {
  using update::Outcome;
  switch (outcome) {
    case Outcome::Updated:
    case Outcome::WouldUpdate:
      return kExitUpdated;
    case Outcome::UpToDate:
      return kExitUpToDate;
    case Outcome::Refused:
      return kExitRefused;
    case Outcome::NoAnswer:
      return kExitNoAnswer;
    case Outcome::PortFailed:
      return kExitPortFailed;
    case Outcome::LinkFailed:
      return kExitTransmission;
    case Outcome::Stopped:
      return kExitInterrupted;
  }
  // Reached only for a value outside the listed outcomes, such as an integer cast to Outcome,
  // which then counts as a transmission failure.
  return kExitTransmission;
}

ExitCode MostSerious(ExitCode a, ExitCode b) {
  // The request to end is checked first, so MostSerious(130, 143) gives 143. Either stop code also
  // beats any device code, even one that is numerically lower.
  for (ExitCode stop : {kExitTerminated, kExitInterrupted})
    if (a == stop || b == stop) return stop;
  // Otherwise the higher code wins: MostSerious(3, 7) gives 7, and MostSerious(0, 2) gives 2.
  return a > b ? a : b;
}

// There are ten entries, one for each enumerator, in the enum's numeric order. The English page
// texts wrap option names in asterisks as scdoc marks, and the {0} in both texts is filled with
// the version this program installs.
const ExitStatusSpec kExitStatusSpecs[10] = {
    {kExitUpdated,
     {"tous les appareils mis à jour (info : tous le seraient)",
      "every device updated (info: every device would be updated)"},
     "Every device updated (info: every device would be)."},
    {kExitUsage,
     {"erreur d'utilisation, ou fichier de firmware refusé par la vérification : rien n'a été "
      "envoyé",
      "bad usage, or a firmware file that the check refuses: nothing was sent"},
     "Bad usage, or a firmware file that the check refuses: nothing was sent."},
    {kExitUpToDate,
     {"un appareil a déjà la version {0} ou plus récente : rien ne lui a été écrit",
      "a device already has version {0} or newer: nothing was written to it"},
     "A device already has version {0} or newer: nothing was written to it."},
    {kExitRefused,
     {"un appareil a été refusé (identité, type d'appareil ou numéro de série)",
      "a device was refused (identity, device type or serial number)"},
     "A device was refused: identity, device type or serial number."},
    {kExitNoAnswer,
     {"pas de réponse d'un appareil dans le délai de --wait",
      "no answer from a device within --wait"},
     "No answer from a device within *--wait*."},
    {kExitPortFailed,
     {"un port n'a pas pu être utilisé (port introuvable, permission refusée, occupé par un autre "
      "programme)",
      "a port could not be used (no such port, permission denied, held by another program)"},
     "A port could not be used: no such port, permission denied, held by another program."},
    {kExitTransmission,
     {"problème de transmission pendant les vérifications ou la programmation : l'appareil garde "
      "une version qui permet de le mettre à jour à nouveau",
      "transmission failure during the checks or the programming: the device keeps a version "
      "that lets it be updated again"},
     "Transmission failure during the checks or the programming (a read-back difference among "
     "them): the device keeps a version that lets it be updated again. A failure while the new "
     "version was being written is followed by a read-back of the version: a device that reads "
     "{0} with every word acknowledged is updated (status 0); otherwise the result says the "
     "version read back, or that it is unknown."},
    {kExitLogFailed,
     {"une ligne du journal --log, ou de la sortie, n'a pas pu être écrite (disque plein, sortie "
      "fermée) : le résultat de chaque appareil est dans l'autre",
      "a line of the --log file, or of the output, could not be written (a full disk, a closed "
      "output): each device's outcome is in the other one"},
     "A line of the *--log* file, or of the standard output, could not be written (a full disk, "
     "a closed output); the lost output is said on the standard error."},
    {kExitInterrupted,
     {"Ctrl-C a arrêté un appareil avant la fin (avec --loop, Ctrl-C entre deux appareils est la "
      "fin normale)",
      "Ctrl-C stopped a device before it was done (with --loop, Ctrl-C between two devices ends "
      "normally)"},
     "Ctrl-C stopped a device before it was done."},
    {kExitTerminated,
     {"une demande de fin (SIGTERM) a arrêté un appareil avant la fin",
      "a request to end (SIGTERM) stopped a device before it was done"},
     "A request to end (SIGTERM) stopped a device before it was done."},
};

}  // namespace flash
