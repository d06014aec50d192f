# Get the coins online, the party creator: keeps its ball still on the disc, so it ends on 0 while
# the friend drops its ball off the edge; then accepts the friend's replay and leaves mid-match.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click CreatePartyButton
expect-active GenerateCodePanel 15
expect-text PartyNametext ^[A-Z0-9]{6}$
save-text PartyNametext party_code.txt
expect-active CountDownpanel 60
expect-active Game_play_screen 40
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Bob$
screenshot coins_online_play.png
expect-active ResultsPanel 45
expect-active YouWinPanel
expect-text ResultsText "^Ann Score is 0\nBob Score is -1$"
screenshot coins_online_master.png
save-text ResultsText master_results.txt
expect-active ReplayRequestRecieved 30
click AcceptButton
expect-hidden ResultsPanel 10
expect-text GameTime ^30$ 5
click MatchMenuButton
expect-active main_menu_screen 15
quit
