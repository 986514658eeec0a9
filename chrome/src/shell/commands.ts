// The native commands the chrome may call, with their argument and result types, generated
// from the native command table.

import type { GeneratedCommands } from './commands.generated';

export type Commands = GeneratedCommands;
