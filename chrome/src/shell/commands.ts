// The native commands the chrome may call, with their argument and result types.

export interface Commands {
  store_get: { args: { key: string }; result: string | null };
  store_set: { args: { key: string; value: string }; result: null };
}

export type CommandName = keyof Commands;
export type CommandArgs<C extends CommandName> = Commands[C]['args'];
export type CommandResult<C extends CommandName> = Commands[C]['result'];
