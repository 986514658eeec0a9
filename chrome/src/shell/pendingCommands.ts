// Native commands the chrome already calls whose declarations have not yet reached the
// generated command table in ./commands. An entry leaves this file when the table gains it.

export interface PendingCommands {}
