// What the sign-in store's actions send: a registration, a log-in, a claim, a profile change,
// and the description of this client a registration carries. A chunk of its own, which an
// action fetches the first time it runs: the welcome screen sends none of them.
export { claimAccount, logInWithPassword, registerWithNickname, updatePlayer } from '../api/players.ts';
export { describeClient } from './clientReport.ts';
