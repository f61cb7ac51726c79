// Where the identity state is kept. On its own so that the sign-in start, which clears it for a
// member the backend no longer accepts, does not carry the identity state's code with it.
export const IDENTITY_STATE_KEY = 'op.identities.v1';
